#include "pc/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ravinelo {
namespace {

using namespace std::string_literals;

// Each form once: the character, or nothing, and how many bytes it takes;
// a character is encoded back to the same bytes.
TEST(Utf8Test, WellFormedCharactersOnly) {
  const struct {
    const char* what;
    std::string bytes;
    std::optional<char32_t> character;
    std::size_t length;
  } kCases[] = {
      {"ASCII", "a", U'a', 1},
      {"NUL", "\0"s, U'\0', 1},
      {"two bytes", "\xC3\xA4!", U'ä', 2},
      {"three bytes", "\xE2\x96\x91", U'░', 3},
      {"four bytes", "\xF0\x9F\x90\x8E", U'🐎', 4},
      {"lowest of each length", "\xC2\x80", 0x80, 2},
      {"lowest of three", "\xE0\xA0\x80", 0x800, 3},
      {"lowest of four", "\xF0\x90\x80\x80", 0x10000, 4},
      {"last before the surrogates", "\xED\x9F\xBF", 0xD7FF, 3},
      {"first after them", "\xEE\x80\x80", 0xE000, 3},
      {"last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      // Malformed: nothing, and the lead byte with the continuation bytes
      // it asks for, as far as they are there.
      {"a lone continuation byte", "\x80x", std::nullopt, 1},
      {"0xF8 cannot start one", "\xF8\x88\x80\x80\x80", std::nullopt, 1},
      {"0xFF", "\xFF", std::nullopt, 1},
      {"cut short by the end", "\xE2\x82", std::nullopt, 2},
      {"broken by ASCII", "\xE2(\xAC", std::nullopt, 1},
      {"broken after one", "\xF0\x9F(", std::nullopt, 2},
      {"overlong two bytes", "\xC1\x89", std::nullopt, 2},
      {"overlong NUL", "\xC0\x80", std::nullopt, 2},
      {"overlong three bytes", "\xE0\x9F\xBF", std::nullopt, 3},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", std::nullopt, 4},
      {"first surrogate", "\xED\xA0\x80", std::nullopt, 3},
      {"last surrogate", "\xED\xBF\xBF", std::nullopt, 3},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt, 4},
      {"0xF5 lead", "\xF5\x80\x80\x80", std::nullopt, 4},
  };
  for (const auto& c : kCases) {
    std::size_t i = 0;
    EXPECT_EQ(NextUtf8(c.bytes, i), c.character) << c.what;
    EXPECT_EQ(i, c.length) << c.what;
    if (c.character) {
      std::string encoded;
      AppendUtf8(*c.character, encoded);
      EXPECT_EQ(encoded, c.bytes.substr(0, c.length)) << c.what;
    }
  }
}

// From the middle of a text, as the callers walk it.
TEST(Utf8Test, WalksAText) {
  const std::string text = "H\xC3\xA4\xFFst";
  std::u32string decoded;
  for (std::size_t i = 0; i < text.size();) {
    decoded += NextUtf8(text, i).value_or(U'?');
  }
  EXPECT_EQ(decoded, U"Hä?st");
}

}  // namespace
}  // namespace ravinelo

// EscapeControls: what a name may hold, and what the shell line shows of it.
#include "pc/shell_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ravinelo {
namespace {

// The default charset is UTF-8. A well-formed character from U+00A0 up is kept whole; a control,
// or a byte that is not part of a valid character, is shown as an escape, byte by byte.
// Backslashes are doubled so that a name holding the two characters \e cannot be taken for an
// escaped ESC.
TEST(EscapeControlsTest, LeavesNoByteThatCanDriveTheTerminal) {
  using namespace std::string_literals;
  // Some literals are split because a hex escape takes in every hex digit after it: "\x9b31m"
  // would read 9b31 as one number. The s suffix keeps the text after the NUL. The overlong bytes
  // C0 9B would give 0x1B, ESC, to a lenient decoder.
  const struct {
    const char* what;
    std::string bytes;
    std::string shown;
  } kCases[] = {
      {"plain name", "HORSES1.DAT", "HORSES1.DAT"},
      {"printable ASCII", " !~/'\"", " !~/'\""},
      {"empty", "", ""},
      {"colour sequence", "\x1b[31mred\x1b[0m", "\\e[31mred\\e[0m"},
      {"title sequence", "\x1b]0;owned\a", "\\e]0;owned\\a"},
      {"named controls", "\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
      {"other C0 and DEL", "\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"NUL inside", "a\0b"s, "a\\x00b"},
      {"backslash doubled", "a\\e", "a\\\\e"},
      {"raw C1 CSI",
       "\x9b"
       "31m",
       "\\x9b31m"},
      {"C1 in UTF-8",
       "\xc2\x9b"
       "31m\xc2\x80",
       "\\xc2\\x9b31m\\xc2\\x80"},
      {"UTF-8 letters kept", "H\xc3\xa4st\xc3\xb6", "H\xc3\xa4st\xc3\xb6"},
      {"no-break space kept", "\xc2\xa0", "\xc2\xa0"},
      {"three and four bytes kept", "\xe2\x82\xac\xf0\x9f\x90\x8e",
       "\xe2\x82\xac\xf0\x9f\x90\x8e"},
      {"code page 437 byte", "\x84", "\\x84"},
      {"cut short", "a\xe2\x82", "a\\xe2\\x82"},
      {"bad continuation", "\xc3(", "\\xc3("},
      {"overlong ESC", "\xc0\x9b\xe0\x80\x9b", "\\xc0\\x9b\\xe0\\x80\\x9b"},
      {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"last code points", "\xed\x9f\xbf\xf4\x8f\xbf\xbf",
       "\xed\x9f\xbf\xf4\x8f\xbf\xbf"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EscapeControls(c.bytes), c.shown) << c.what;
  }
}

// For a terminal of one byte a character (Latin-1) every byte from 0xA0 on
// is a character of its own and 0x80 to 0x9F are controls, also where they
// continue a UTF-8 character.
TEST(EscapeControlsTest, SingleByteCharsetKeepsItsCharactersNotItsControls) {
  // The same bytes go through both charsets. In C3 9B, UTF-8 sees one letter and keeps it, while a
  // single-byte terminal would take 9B for a control, so that byte alone is escaped.
  const struct {
    const char* what;
    std::string bytes;
    std::string utf8;
    std::string single_byte;
  } kCases[] = {
      {"Latin-1 letters", "H\xe4st\xf6", "H\\xe4st\\xf6", "H\xe4st\xf6"},
      {"raw C1 CSI",
       "\x9b"
       "2J",
       "\\x9b2J", "\\x9b2J"},
      {"CSI inside a UTF-8 letter (\u00db)",
       "\xc3\x9b"
       "2J",
       "\xc3\x9b"
       "2J",
       "\xc3\\x9b2J"},
      {"UTF-8 euro sign", "\xe2\x82\xac", "\xe2\x82\xac", "\xe2\\x82\xac"},
      {"escape and backslash", "\x1b\\", "\\e\\\\", "\\e\\\\"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EscapeControls(c.bytes), c.utf8) << c.what;
    EXPECT_EQ(EscapeControls(c.bytes, ShellCharset::kSingleByte), c.single_byte)
        << c.what;
    // ShellLine adds its line end after escaping, so that newline is a real one, while one within
    // the name would show as \n.
    EXPECT_EQ(ShellLine(c.bytes, ShellCharset::kSingleByte),
              c.single_byte + "\n")
        << c.what;
  }
}

}  // namespace
}  // namespace ravinelo

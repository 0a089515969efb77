// The glyphs of code page 437 in character sets that lack some of them.
#include "hosts/terminal/locale_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace ravinelo {
namespace {

// Latin-1 without its C1 controls; plain ASCII; and a set with the single
// box lines but not the double ones (as KOI8-R has them).
bool Latin1(char32_t c) { return c < 0x80 || (c >= 0xA0 && c <= 0xFF); }
bool Ascii(char32_t c) { return c < 0x80; }
bool SingleLines(char32_t c) {
  return c < 0x80 || std::u32string_view(U"─│┌┐└┘├┤┬┴┼").find(c) !=
                         std::u32string_view::npos;
}

TEST(LocaleCharsetTest, EachGlyphAsTheNearestTheSetHas) {
  const struct {
    unsigned char byte;
    char32_t latin1, ascii, single_lines;
  } kCases[] = {
      {0x00, U' ', U' ', U' '}, {0x41, U'A', U'A', U'A'},
      {0x84, U'ä', U'a', U'a'}, {0x94, U'ö', U'o', U'o'},
      {0x8F, U'Å', U'A', U'A'}, {0x9E, U'P', U'P', U'P'},  // ₧
      {0xA9, U'¬', U'-', U'-'},                            // ⌐
      {0x01, U'o', U'o', U'o'},                            // ☺
      {0x14, U'¶', U'P', U'P'}, {0x7F, U'^', U'^', U'^'},  // ⌂
      {0xC4, U'-', U'-', U'─'}, {0xCD, U'-', U'-', U'─'},  // ═
      {0xB3, U'|', U'|', U'│'}, {0xBA, U'|', U'|', U'│'},  // ║
      {0xC9, U'+', U'+', U'┌'}, {0xDA, U'+', U'+', U'┌'},
      {0xCE, U'+', U'+', U'┼'}, {0xB0, U'.', U'.', U'.'},  // ░
      {0xB2, U'#', U'#', U'#'}, {0xDB, U'#', U'#', U'#'},  // █
      {0xE1, U'ß', U'B', U'B'}, {0xF9, U'·', U'.', U'.'},  // ∙
      {0xF8, U'°', U'o', U'o'}, {0xFF, U'\u00A0', U' ', U' '},
  };
  const auto latin1 = GlyphsFor(Latin1);
  const auto ascii = GlyphsFor(Ascii);
  const auto single_lines = GlyphsFor(SingleLines);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(latin1[c.byte], c.latin1);
    EXPECT_EQ(ascii[c.byte], c.ascii);
    EXPECT_EQ(single_lines[c.byte], c.single_lines);
  }
  // Every byte gets a character the set has.
  for (int b = 0; b < 256; ++b) {
    EXPECT_TRUE(Latin1(latin1[b])) << b;
    EXPECT_TRUE(Ascii(ascii[b])) << b;
    EXPECT_TRUE(SingleLines(single_lines[b])) << b;
  }
}

}  // namespace
}  // namespace ravinelo

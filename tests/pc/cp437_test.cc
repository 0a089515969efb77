// The 256 glyphs of code page 437, against the published mapping of the
// code page to Unicode (cp437_glyphs.tsv beside this test).
#include "pc/cp437.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace ravinelo {
namespace {

struct Glyph {
  char32_t code_point = 0;
  std::string utf8;
};

// The table's 256 rows: byte, U+XXXX, the glyph itself.
std::array<Glyph, 256> ReferenceGlyphs() {
  std::ifstream in(std::string(RAVINELO_SOURCE_DIR) +
                   "/tests/pc/cp437_glyphs.tsv");
  EXPECT_TRUE(in) << "cp437_glyphs.tsv";
  std::array<Glyph, 256> glyphs{};
  std::array<bool, 256> seen{};
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string byte, code_point, glyph;
    std::getline(fields, byte, '\t');
    std::getline(fields, code_point, '\t');
    std::getline(fields, glyph);
    const unsigned long b = std::stoul(byte, nullptr, 16);
    EXPECT_LT(b, 256u) << line;
    if (b >= 256) continue;
    EXPECT_FALSE(seen[b]) << line;
    seen[b] = true;
    glyphs[b] = {
        static_cast<char32_t>(std::stoul(code_point.substr(2), nullptr, 16)),
        glyph};
  }
  for (int b = 0; b < 256; ++b) EXPECT_TRUE(seen[b]) << "no row for " << b;
  return glyphs;
}

TEST(Cp437Test, EveryByteShowsItsGlyph) {
  const std::array<Glyph, 256> reference = ReferenceGlyphs();
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(kCp437Glyphs[b], reference[b].code_point) << "byte " << b;
    EXPECT_EQ(Cp437ToUtf8(byte), reference[b].utf8) << "byte " << b;
    // And back: each glyph is its byte's, the blank 0x20's.
    EXPECT_EQ(Cp437FromCodePoint(reference[b].code_point), b == 0x00 ? 0x20 : b)
        << "byte " << b;
  }
}

TEST(Cp437Test, GlyphsTheCodePageLacks) {
  for (char32_t code_point : {U'€', U'\u0080', U'😀'}) {
    EXPECT_FALSE(Cp437FromCodePoint(code_point))
        << static_cast<unsigned>(code_point);
  }
}

}  // namespace
}  // namespace ravinelo

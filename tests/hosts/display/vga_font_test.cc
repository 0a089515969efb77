/*
 * Checks the search for a VGA font table inside a larger image of bytes. The images are built with
 * a few glyphs in their real shapes and a computed pattern in the others, then damaged in some
 * cases. A table has to be found at its exact offset and copied whole; anything incomplete,
 * altered or ambiguous has to be refused with an error text.
 */
#include "hosts/display/font/vga_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ravinelo {
namespace {

// The known glyphs of a VGA font, every other glyph a pattern of its own,
// placed at `offset` in an image of other bytes.
std::vector<std::uint8_t> ImageWithFontAt(std::size_t offset,
                                          std::size_t size) {
  std::vector<std::uint8_t> image(size, 0x5A);
  for (std::size_t g = 0; g < 256; ++g) {
    for (std::size_t r = 0; r < 16; ++r) {
      // The pattern stays within a byte, as r * 7 is at most 105. The image needs 4096 bytes from
      // `offset` on, or this writes past its end.
      image[offset + g * 16 + r] = static_cast<std::uint8_t>(g ^ (r * 7));
    }
  }
  const auto put = [&](int glyph, std::vector<std::uint8_t> rows) {
    for (std::size_t r = 0; r < 16; ++r)
      image[offset + glyph * 16 + r] = rows[r];
  };
  // These overwrite the pattern, so they have to follow the loop.
  put(0x00, std::vector<std::uint8_t>(16, 0));
  put(0x20, std::vector<std::uint8_t>(16, 0));
  put('A', {0, 0, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0,
            0, 0, 0});
  put(0xB3, std::vector<std::uint8_t>(16, 0x18));
  put(0xC4, {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
  put(0xDB, std::vector<std::uint8_t>(16, 0xFF));
  return image;
}

TEST(VgaFontTest, FoundByItsGlyphsAnywhereAndRefusedOtherwise) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> image;
    bool found;
    std::size_t offset;
  } cases[] = {
      {"at an odd offset", ImageWithFontAt(12345, 40000), true, 12345},
      {"at the very end", ImageWithFontAt(40000 - 4096, 40000), true,
       40000 - 4096},
      {"cut short",
       [] {
         auto image = ImageWithFontAt(0, 4096);
         // Only the last row of glyph 0xFF is lost; the known glyphs all end by byte 3520 and are
         // intact.
         image.pop_back();
         return image;
       }(),
       false, 0},
      {"one pixel of 'A' wrong",
       [] {
         auto image = ImageWithFontAt(100, 8000);
         image[100 + 'A' * 16 + 7] ^= 0x01;
         return image;
       }(),
       false, 0},
      {"no full block",
       [] {
         auto image = ImageWithFontAt(100, 8000);
         image[100 + 0xDB * 16 + 15] = 0;
         return image;
       }(),
       false, 0},
      {"two tables",
       [] {
         auto image = ImageWithFontAt(0, 9000);
         const auto second = ImageWithFontAt(0, 4096);
         // The second table fills bytes 4500 to 8595, clear of the first, so both are complete and
         // neither may be preferred.
         std::copy(second.begin(), second.end(), image.begin() + 4500);
         return image;
       }(),
       false, 0},
      {"empty", {}, false, 0},
  };
  for (const auto& c : cases) {
    const VgaFontSearch font = FindVgaFont(c.image);
    EXPECT_EQ(font.found, c.found) << c.what;
    if (!c.found) {
      EXPECT_FALSE(font.error.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(font.offset, c.offset) << c.what;
    // The whole table is taken, not only the glyphs it was checked by.
    EXPECT_EQ(font.glyphs[0x41][2], 0x10) << c.what;
    // Pattern glyphs, not known ones: 21 is 3 * 7 and 105 is 15 * 7, the latter in the table's
    // last byte.
    EXPECT_EQ(font.glyphs[0x99][3], 0x99 ^ 21) << c.what;
    EXPECT_EQ(font.glyphs[0xFF][15], 0xFF ^ 105) << c.what;
  }
}

TEST(VgaFontTest, AFileThatCannotBeReadIsRefused) {
  const VgaFontSearch font = FindVgaFontInFile("/nonexistent/vgabios.bin");
  EXPECT_FALSE(font.found);
  EXPECT_EQ(font.error, "cannot be read");
}

}  // namespace
}  // namespace ravinelo

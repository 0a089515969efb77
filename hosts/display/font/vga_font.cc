/*
 * Slides over a BIOS image byte by byte and takes the offset at which a handful of known glyphs
 * all match, then copies out the 256 glyphs there. FindVgaFontInFile loads the bytes and passes
 * them to FindVgaFont; either one reports a refusal as a phrase in error, with found left false.
 */
#include "hosts/display/font/vga_font.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace ravinelo {
namespace {

constexpr std::size_t kGlyphBytes = 16;
constexpr std::size_t kTableBytes = 256 * kGlyphBytes;

struct KnownGlyph {
  std::uint8_t byte;
  VgaGlyph rows;
};

// Glyphs that every VGA 8 x 16 font draws alike.
constexpr KnownGlyph kKnownGlyphs[] = {
    {0x00, {}},  // blank
    {0x20, {}},  // space
    {'A',
     {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6,
      0x00, 0x00, 0x00, 0x00}},
    {0xB3,  // single vertical line
     {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18,
      0x18, 0x18, 0x18, 0x18}},
    {0xC4,  // single horizontal line
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00}},
    {0xDB,  // full block
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF}},
};

// Needs start + kTableBytes to lie within the image, as nothing here checks it. 'A' (0x41) is
// compared at start + 1040, the full block (0xDB) at start + 3504.
bool IsTableAt(std::span<const std::uint8_t> image, std::size_t start) {
  for (const KnownGlyph& known : kKnownGlyphs) {
    const std::size_t at = start + known.byte * kGlyphBytes;
    for (std::size_t r = 0; r < kGlyphBytes; ++r) {
      if (image[at + r] != known.rows[r]) return false;
    }
  }
  return true;
}

}  // namespace

VgaFontSearch FindVgaFont(std::span<const std::uint8_t> image) {
  VgaFontSearch search;
  if (image.size() < kTableBytes) {
    search.error = "too small to hold an 8 x 16 font";
    return search;
  }
  int matches = 0;
  for (std::size_t start = 0; start + kTableBytes <= image.size(); ++start) {
    if (!IsTableAt(image, start)) continue;
    // The scan runs on past the first match to catch a second, which makes the choice ambiguous.
    // glyphs and offset then still hold the first table, so they count only while found is true.
    if (++matches > 1) {
      search.found = false;
      search.error = "more than one table looks like the 8 x 16 font";
      return search;
    }
    search.found = true;
    search.offset = start;
    for (std::size_t g = 0; g < 256; ++g) {
      for (std::size_t r = 0; r < kGlyphBytes; ++r) {
        search.glyphs[g][r] = image[start + g * kGlyphBytes + r];
      }
    }
  }
  if (!search.found) {
    search.error =
        "no 8 x 16 font table in it (its blank, 'A', line and block glyphs "
        "are not the VGA's)";
  }
  return search;
}

VgaFontSearch FindVgaFontInFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    VgaFontSearch search;
    search.error = "cannot be read";
    return search;
  }
  // A video BIOS is at most 64 KiB; more is not one.
  constexpr std::size_t kLargest = 1 << 20;
  std::vector<std::uint8_t> image;
  char buffer[4096];
  // The last, short read fails the stream but still delivers gcount() bytes, so the second test
  // keeps that tail; a read of nothing ends the loop.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    image.insert(image.end(), buffer, buffer + file.gcount());
    if (image.size() > kLargest) {
      VgaFontSearch search;
      search.error = "is too large for a video BIOS";
      return search;
    }
  }
  return FindVgaFont(image);
}

}  // namespace ravinelo

// Finds the VGA's 8 x 16 text-mode font inside a video BIOS image. The
// table is 256 glyphs of 16 bytes, one byte per pixel row from the top, the
// high bit the leftmost pixel; it is found by its contents (a few glyphs
// every VGA font draws alike), never by an offset, so any build of the BIOS
// will do and a file that is not one is refused.
#ifndef RAVINELO_HOSTS_DISPLAY_FONT_VGA_FONT_H_
#define RAVINELO_HOSTS_DISPLAY_FONT_VGA_FONT_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace ravinelo {

using VgaGlyph = std::array<std::uint8_t, 16>;
using VgaFont = std::array<VgaGlyph, 256>;

struct VgaFontSearch {
  bool found = false;
  VgaFont glyphs{};
  std::size_t offset = 0;  // where the table starts in the image
  std::string error;       // why it was not found
};

// Looks for exactly one table in `image` whose blank, 'A', full block and
// single-line box-drawing glyphs are the VGA's.
VgaFontSearch FindVgaFont(std::span<const std::uint8_t> image);

// Reads the file at `path` and looks for the table in it.
VgaFontSearch FindVgaFontInFile(const std::string& path);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_DISPLAY_FONT_VGA_FONT_H_

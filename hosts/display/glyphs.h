// The PC's text-mode font: an 8 x 16 bitmap for each code-page-437 byte,
// taken at build time from the VGA BIOS (hosts/display/font).
#ifndef RAVINELO_HOSTS_DISPLAY_GLYPHS_H_
#define RAVINELO_HOSTS_DISPLAY_GLYPHS_H_

#include <array>
#include <cstdint>

namespace ravinelo {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// One byte per pixel row from the top; the high bit is the leftmost pixel.
using GlyphBitmap = std::array<std::uint8_t, kGlyphHeight>;

extern const std::array<GlyphBitmap, 256> kGlyphBitmaps;

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_DISPLAY_GLYPHS_H_

// The title picture's two files (the palette file of 768 integer fields and
// the memory-image picture file) and PNG, for the tools beside the editor.
// Every failure throws a ToolError whose text says what is wrong.
#ifndef RAVINELO_TOOLS_PICTURE_IO_H_
#define RAVINELO_TOOLS_PICTURE_IO_H_

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/colour_registers.h"
#include "pc/pc.h"
#include "title/picture_format.h"

namespace ravinelo {

struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A 320 x 200 picture of colour register numbers with its palette.
struct IndexedPicture {
  Palette palette{};
  std::vector<std::uint8_t> pixels =
      std::vector<std::uint8_t>(kPictureWidth * kPictureHeight);
};

// An 8-bit component scaled to 6 bits, rounded: the inverse of 255 / 63.
constexpr std::uint8_t Component6(std::uint8_t component8) {
  return static_cast<std::uint8_t>((component8 * 63 + 127) / 255);
}

// Reads 768 integer fields as the title loader does: each register component
// keeps the low 6 bits of its value (64 shows as 0, -1 as 63).
Palette ReadPaletteFile(const std::string& path);
// One register per line, "red,green,blue" and CR LF.
void WritePaletteFile(const std::string& path, const Palette& palette);

// The 64000 pixels that a picture file puts on the screen after a mode
// switch (which clears the frame buffer to 0). The header must name segment
// 0xA000 and a range inside the 65536-byte window.
std::vector<std::uint8_t> ReadPictureFile(const std::string& path);
// FD 00 A0 00 00 00 FA and the 64000 pixels.
void WritePictureFile(const std::string& path,
                      const std::vector<std::uint8_t>& pixels);

// An 8-bit palette PNG of all 256 registers (components * 255 / 63).
void WritePalettePng(const std::string& path, const IndexedPicture& picture);
// A square icon of `size` x `size` pixels, 8-bit RGBA rows: the trotter and
// its sulky from the title picture (its 176 x 136 pixels at 70, 64), scaled
// by area averaging and centred on a transparent square.
std::vector<std::uint8_t> DrawIcon(const IndexedPicture& picture, int size);
// An 8-bit RGBA PNG of `width` x `height` pixels.
void WriteRgbaPng(const std::string& path, int width, int height,
                  const std::vector<std::uint8_t>& rgba);
// The icon as a scalable SVG: the icon at the picture's own pixels, kept
// sharp at any size.
std::string IconSvg(const IndexedPicture& picture);
// Writes `bytes` to a new file `path`.
void WriteFile(const std::string& path, std::string_view bytes);

// A 320 x 200 PNG as it is decoded, before any reduction of its colours.
struct DecodedPng {
  bool paletted = false;
  Palette palette{};  // a palette PNG's colours; the rest are black
  // A palette PNG's 64000 indices, or 64000 RGBA pixels of 8-bit samples.
  std::vector<std::uint8_t> samples;
};
DecodedPng DecodePngFile(const std::string& path);
// Throws unless `path` starts with the PNG signature.
void RequirePng(const std::string& path);

// A 320 x 200 PNG. A palette PNG keeps its indices and colours exactly; any
// other is reduced to 256 colours by libimagequant.
IndexedPicture ReadPng(const std::string& path);

}  // namespace ravinelo

#endif  // RAVINELO_TOOLS_PICTURE_IO_H_

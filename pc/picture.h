// The mode-13 display as a picture any host can show: the frame buffer seen
// through the colour registers as 320 x 200 RGB pixels, and where it fits at
// the display's 4:3 shape.
#ifndef RAVINELO_PC_PICTURE_H_
#define RAVINELO_PC_PICTURE_H_

#include <cstdint>
#include <vector>

#include "pc/pc.h"

namespace ravinelo {

inline constexpr int kPicturePixels = kPictureWidth * kPictureHeight;

// An 8-bit component of a 6-bit one: 0 gives 0, 63 gives 255.
constexpr std::uint8_t Component8(std::uint8_t component6) {
  return static_cast<std::uint8_t>(component6 * 255 / 63);
}

// The mode-13 picture: red, green, blue of each of the 320 x 200 pixels, row
// by row from the top, each pixel the colour of the register it names.
std::vector<std::uint8_t> PictureRgb(const FrameBuffer& frame_buffer,
                                     const ColourRegisters& colours);

// The pixel size of a text cell where a host cannot tell: the usual 1:2.
inline constexpr int kDefaultCellWidth = 8;
inline constexpr int kDefaultCellHeight = 16;

struct CellRect {
  int left = 0;  // from 0
  int top = 0;
  int columns = 0;
  int rows = 0;
  bool operator==(const CellRect&) const = default;
};

// The largest rectangle of whole cells within `columns` x `rows` that shows
// the display at its 4:3 shape, given the pixel size of one cell, centred. A
// cell size that is not known (0) is taken as the default.
CellRect FitPicture(int columns, int rows, int cell_width, int cell_height);

}  // namespace ravinelo

#endif  // RAVINELO_PC_PICTURE_H_

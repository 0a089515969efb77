/*
 * Turns a frame of register indices into RGB bytes and works out where a 4:3 picture sits in a
 * grid of text cells. The two functions share no state, so a change of window size needs only the
 * fit again, not the pixels.
 */
#include "pc/picture.h"

#include <algorithm>
#include <array>

namespace ravinelo {
namespace {

// Rounds to the nearest whole number, halves up, for a non-negative numerator: 3 / 2 gives (6 + 2)
// / 4 = 2.
int RoundedQuotient(long long numerator, long long denominator) {
  return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

}  // namespace

std::vector<std::uint8_t> PictureRgb(const FrameBuffer& frame_buffer,
                                     const ColourRegisters& colours) {
  std::array<std::array<std::uint8_t, 3>, 256> rgb_of_register;
  for (int k = 0; k < 256; ++k) {
    const Rgb6& c = colours.Register(k);
    rgb_of_register[k] = {Component8(c.red), Component8(c.green),
                          Component8(c.blue)};
  }
  std::vector<std::uint8_t> rgb(kPicturePixels * 3);
  for (int i = 0; i < kPicturePixels; ++i) {
    const auto& c = rgb_of_register[frame_buffer[i]];
    std::copy(c.begin(), c.end(), rgb.begin() + 3 * i);
  }
  return rgb;
}

CellRect FitPicture(int columns, int rows, int cell_width, int cell_height) {
  if (columns <= 0 || rows <= 0) return {};
  if (cell_width <= 0 || cell_height <= 0) {
    cell_width = kDefaultCellWidth;
    cell_height = kDefaultCellHeight;
  }
  // Full width, and the height that keeps 4:3 (in pixels: width * 3 / 4).
  int width = columns;
  // With 80 x 25 cells of 8 x 16, 1920 / 64 gives height 30, over 25; so height is 25, width 1600
  // / 24 rounds to 67, and left is 6.
  int height = RoundedQuotient(3LL * columns * cell_width, 4LL * cell_height);
  if (height > rows) {
    height = rows;
    width = RoundedQuotient(4LL * rows * cell_height, 3LL * cell_width);
  }
  // A 1 x 1 grid of 8 x 16 cells rounds to height 0; the clamp keeps one cell.
  width = std::clamp(width, 1, columns);
  height = std::clamp(height, 1, rows);
  return {(columns - width) / 2, (rows - height) / 2, width, height};
}

}  // namespace ravinelo

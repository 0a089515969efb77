// The mode-13 picture as sixel data whose palette is the colour registers.
// The pixel data (the picture scaled to its size, each pixel naming its
// register) is encoded once; each change of the colours is the same data
// behind a new palette.
#ifndef RAVINELO_HOSTS_TERMINAL_SIXEL_IMAGE_H_
#define RAVINELO_HOSTS_TERMINAL_SIXEL_IMAGE_H_

#include <array>
#include <string>

#include "pc/pc.h"

namespace ravinelo {

// The size in pixels of the picture in sixel for an area of `area_width` x
// `area_height` pixels: at the display's 4:3, and at most twice the
// display's size (larger ones are more than a terminal can take 64 times a
// second).
void FitSixelPicture(int area_width, int area_height, int& width, int& height);

class SixelImage {
 public:
  SixelImage() = default;
  // The 320 x 200 pixels scaled to `width` x `height` (nearest pixel).
  SixelImage(const FrameBuffer& pixels, int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // Appends what goes between the sixel introducer and its terminator: the
  // raster attributes, the palette (the registers the picture uses, through
  // `colours`) and the pixel data.
  void Append(const ColourRegisters& colours, std::string& out) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::array<bool, 256> used_{};
  std::string data_;
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_SIXEL_IMAGE_H_

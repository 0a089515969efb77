// A picture in memory of 32-bit pixels with the colour in their low 24 bits
// (0xAARRGGBB, the alpha opaque), as both windows draw the display: the
// painter's own frame, or the window's surface or bitmap it is scaled onto.
#ifndef RAVINELO_HOSTS_DISPLAY_PIXEL_IMAGE_H_
#define RAVINELO_HOSTS_DISPLAY_PIXEL_IMAGE_H_

#include <cstdint>

namespace ravinelo {

// Where the pixels are: `w` x `h` of them, rows `pitch` bytes apart from
// the top. The image does not own them.
struct PixelImage {
  void* pixels = nullptr;
  int w = 0;
  int h = 0;
  int pitch = 0;

  std::uint32_t* Row(int y) const {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                            y * pitch);
  }
};

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

struct PixelSize {
  int w = 0, h = 0;
  bool operator==(const PixelSize&) const = default;
};

// Fills the part of `rect` that lies inside `image` with `colour`.
void FillPixels(const PixelImage& image, PixelRect rect, std::uint32_t colour);
// Fills all of `image`.
inline void FillPixels(const PixelImage& image, std::uint32_t colour) {
  FillPixels(image, {0, 0, image.w, image.h}, colour);
}

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_DISPLAY_PIXEL_IMAGE_H_

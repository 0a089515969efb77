/*
 * Clips a rectangle to the image, then fills what is left row by row.
 */
#include "hosts/display/pixel_image.h"

#include <algorithm>

namespace ravinelo {

void FillPixels(const PixelImage& image, PixelRect rect, std::uint32_t colour) {
  const int left = std::max(rect.x, 0);
  const int top = std::max(rect.y, 0);
  const int right = std::min(rect.x + rect.w, image.w);
  const int bottom = std::min(rect.y + rect.h, image.h);
  // std::fill needs an ordered range; an empty height simply runs no rows.
  if (right <= left) return;
  for (int y = top; y < bottom; ++y) {
    std::fill(image.Row(y) + left, image.Row(y) + right, colour);
  }
}

}  // namespace ravinelo

// Plain images in memory for the display's drawing tests.
#ifndef RAVINELO_TESTS_HOSTS_DISPLAY_TEST_IMAGES_H_
#define RAVINELO_TESTS_HOSTS_DISPLAY_TEST_IMAGES_H_

#include <cstdint>
#include <vector>

#include "hosts/display/pixel_image.h"

namespace ravinelo {

// An image that owns its pixels; get() is the view the painter and the
// scaler take.
class Surface {
 public:
  explicit Surface(int width = 0, int height = 0)
      : pixels_(static_cast<std::size_t>(width) * height),
        image_{pixels_.data(), width, height, width * 4} {}
  // A moved vector keeps its pixels where they are: the view stays right.
  Surface(Surface&&) = default;
  Surface& operator=(Surface&&) = default;
  PixelImage get() const { return image_; }

 private:
  std::vector<std::uint32_t> pixels_;
  PixelImage image_;
};

inline Surface NewSurface(int width, int height) {
  return Surface(width, height);
}

inline std::uint32_t PixelAt(const PixelImage& s, int x, int y) {
  return s.Row(y)[x];
}

constexpr std::uint32_t Argb(int r, int g, int b) {
  return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) |
         std::uint32_t(b);
}

inline constexpr std::uint32_t kBlack = Argb(0, 0, 0);

}  // namespace ravinelo

#endif  // RAVINELO_TESTS_HOSTS_DISPLAY_TEST_IMAGES_H_

// Shows a painted display on a surface (the window's): centred at the
// monitor's 4:3 shape, black around it, sharp at any size.
#ifndef RAVINELO_HOSTS_DISPLAY_DISPLAY_SCALER_H_
#define RAVINELO_HOSTS_DISPLAY_DISPLAY_SCALER_H_

#include <cstdint>
#include <limits>
#include <vector>

#include "hosts/display/pixel_image.h"

namespace ravinelo {

// Enlarging, each output pixel takes the colours of the display pixels it
// covers, by the share it covers of each: an output pixel that lies inside
// one display pixel has its colour exactly, and only the one output pixel
// across each edge between two display pixels is a blend, unless one of the
// two has less than a quarter of it, which is then left out. Where the
// output is a whole multiple of the display's size no pixel is blended.
// Reducing, each output pixel is sampled between its two nearest display
// pixels. The weights of each output column and row are worked out once per
// size.
class DisplayScaler {
 public:
  // Draws the top-left `width` x `height` pixels of `picture` onto `out`. Where
  // the last call drew the whole picture at this size onto the same `out`, only
  // the output rows that show source rows [first_row, end_row) are drawn again;
  // the rest is left as it is. Returns the rectangle of `out` that was drawn.
  PixelRect Draw(const PixelImage& picture, int width, int height,
                 const PixelImage& out, int first_row = 0,
                 int end_row = std::numeric_limits<int>::max());

  // Output pixel i shows source pixel `first` mixed with `first` + 1 by
  // `weight` of 256.
  struct Tap {
    int first = 0;
    int weight = 0;
    bool operator==(const Tap&) const = default;
  };
  // The taps of the `target` output pixels that show `source` pixels.
  static std::vector<Tap> Taps(int source, int target);

 private:
  int width_ = 0, height_ = 0;  // what the taps were made for
  int target_width_ = 0, target_height_ = 0;
  std::vector<Tap> columns_, rows_;
  std::vector<std::uint32_t> row_cache_[2];
  int cached_source_row_[2] = {-1, -1};
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_DISPLAY_DISPLAY_SCALER_H_

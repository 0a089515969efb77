#include "hosts/terminal/terminal_colours.h"

#include <algorithm>

namespace ravinelo {

namespace {

int Distance(const Rgb8& a, const Rgb8& b) {
  const int red = a.red - b.red, green = a.green - b.green,
            blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

}  // namespace

int Nearest240(const Rgb8& colour) {
  // The cube's levels are 0, 95, 135, 175, 215, 255; the nearest lies below
  // the midpoints 48, 115, 155, 195 and 235.
  const auto level = [](int v) {
    return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40;
  };
  const auto value = [](int l) { return l == 0 ? 0 : 55 + 40 * l; };
  const int r = level(colour.red), g = level(colour.green),
            b = level(colour.blue);
  const Rgb8 cube{static_cast<std::uint8_t>(value(r)),
                  static_cast<std::uint8_t>(value(g)),
                  static_cast<std::uint8_t>(value(b))};
  // The grey ramp: 8, 18, ..., 238.
  const int mean = (colour.red + colour.green + colour.blue) / 3;
  const int step = std::clamp((mean - 3) / 10, 0, 23);
  const auto grey_value = static_cast<std::uint8_t>(8 + 10 * step);
  const Rgb8 grey{grey_value, grey_value, grey_value};
  return Distance(colour, grey) < Distance(colour, cube)
             ? 232 + step
             : 16 + 36 * r + 6 * g + b;
}

int NearestStandard(const Rgb8& colour, int count) {
  int best = 0;
  for (int k = 1; k < count; ++k) {
    if (Distance(colour, kStandardColours[k]) <
        Distance(colour, kStandardColours[best])) {
      best = k;
    }
  }
  return best;
}

}  // namespace ravinelo

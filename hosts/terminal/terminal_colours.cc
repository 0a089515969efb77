#include "hosts/terminal/terminal_colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace ravinelo {

namespace {

// A colour in OKLab, where a hue is an angle in the (a, b) plane whose
// distance from the axis is the chroma.
struct Lab {
  float l, a, b;
};

// The linear light of each component value, worked out once: a table has
// 32,768 colours to convert.
float Linear(int component) {
  static const std::array<float, 256> linear = [] {
    std::array<float, 256> values{};
    for (int v = 0; v < 256; ++v) {
      const float c = static_cast<float>(v) / 255.0f;
      values[v] =
          c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    return values;
  }();
  return linear[component];
}

Lab ToLab(const Rgb8& colour) {
  const float r = Linear(colour.red), g = Linear(colour.green),
              b = Linear(colour.blue);
  const float l =
      std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
  const float m =
      std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
  const float s =
      std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// A colour as the distance needs it: its components and, in OKLab, its
// (a, b) and chroma.
struct Point {
  Rgb8 rgb;
  Lab lab;
  float chroma;
};

Point ToPoint(const Rgb8& colour) {
  const Lab lab = ToLab(colour);
  return {colour, lab, std::hypot(lab.a, lab.b)};
}

// How far palette colour `y` is from colour `x`: the squared difference of
// the components, which is what the eye takes for brightness and what a
// picture's error is measured in, plus, weighted by `hue_weight`, the
// squared difference of hue in OKLab and half the square of any chroma
// lost. The components alone pick the palette's nearest colour, but in a
// sparse palette that is often another hue or a grey (a brown track turns
// pink, grass grey); the hue term keeps the hue, and leaves greys and
// brightness to the components. Chroma gained costs only through the
// components, so a dark colour may still go to a brighter one of its hue.
// A distance known to reach `bound` is left at the components' part.
float Distance(const Point& x, const Point& y, float hue_weight, float bound) {
  const float dr = static_cast<float>(x.rgb.red - y.rgb.red),
              dg = static_cast<float>(x.rgb.green - y.rgb.green),
              db = static_cast<float>(x.rgb.blue - y.rgb.blue);
  const float components = dr * dr + dg * dg + db * db;
  if (components >= bound) return components;
  const float da = x.lab.a - y.lab.a, dlab_b = x.lab.b - y.lab.b;
  const float dc = x.chroma - y.chroma;
  const float hue = std::max(0.0f, da * da + dlab_b * dlab_b - dc * dc);
  const float lost = dc > 0 ? 0.5f * dc * dc : 0.0f;
  return components + hue_weight * (hue + lost);
}

// The hue weights, in squared components per squared OKLab unit: the
// standard colours lie further apart than the 240, so their hue must weigh
// more to hold a colour to its hue.
constexpr float kHueWeight240 = 1.2e6f;
constexpr float kHueWeightStandard = 5.0e6f;

// The table of nearest colours is by RGB at 32 levels a component, 0 and
// 255 among them; each entry is the nearest for its level. A pass of the
// fade then costs a look-up per colour.
constexpr int kSide = 32;

int Level(std::uint8_t component) {
  return (component * (kSide - 1) + 127) / 255;
}

std::uint8_t LevelValue(int level) {
  return static_cast<std::uint8_t>((level * 255 + (kSide - 1) / 2) /
                                   (kSide - 1));
}

int Index(const Rgb8& colour) {
  return (Level(colour.red) * kSide + Level(colour.green)) * kSide +
         Level(colour.blue);
}

// The nearest colours of one palette by table entry, each worked out the
// first time a colour of its entry is looked up: a picture meets a few
// thousand of the 32,768, and the first frame need not wait for the rest.
class NearestTable {
 public:
  // `palette[k]` is the colour of number `numbers[k]`.
  NearestTable(const std::vector<Rgb8>& palette,
               std::vector<std::uint8_t> numbers, float hue_weight)
      : numbers_(std::move(numbers)), hue_weight_(hue_weight) {
    points_.reserve(palette.size());
    for (const Rgb8& colour : palette) points_.push_back(ToPoint(colour));
  }

  int Nearest(const Rgb8& colour) {
    const int index = Index(colour);
    std::uint8_t& entry = entries_[index];
    if (entry == 0) entry = static_cast<std::uint8_t>(1 + Search(index));
    return numbers_[entry - 1];
  }

 private:
  // The palette colour nearest the colour of entry `index`.
  std::size_t Search(int index) const {
    const Point point =
        ToPoint({LevelValue(index / (kSide * kSide)),
                 LevelValue(index / kSide % kSide), LevelValue(index % kSide)});
    std::size_t best = 0;
    float best_distance = Distance(point, points_[0], hue_weight_, INFINITY);
    for (std::size_t k = 1; k < points_.size(); ++k) {
      const float d = Distance(point, points_[k], hue_weight_, best_distance);
      if (d < best_distance) {
        best = k;
        best_distance = d;
      }
    }
    return best;
  }

  std::vector<Point> points_;
  std::vector<std::uint8_t> numbers_;
  float hue_weight_;
  // 1 + the palette position of each entry's nearest colour; 0 while it is
  // not worked out.
  std::array<std::uint8_t, kSide * kSide * kSide> entries_{};
};

NearestTable& Table240() {
  static NearestTable table = [] {
    std::vector<Rgb8> palette;
    std::vector<std::uint8_t> numbers;
    for (int k = 16; k < 256; ++k) {
      numbers.push_back(static_cast<std::uint8_t>(k));
      palette.push_back(Colour256(k));
    }
    return NearestTable(palette, std::move(numbers), kHueWeight240);
  }();
  return table;
}

NearestTable& TableStandard(int count) {
  const auto make = [](int n) {
    std::vector<Rgb8> palette(kStandardColours, kStandardColours + n);
    std::vector<std::uint8_t> numbers;
    for (int k = 0; k < n; ++k) numbers.push_back(static_cast<std::uint8_t>(k));
    return NearestTable(palette, std::move(numbers), kHueWeightStandard);
  };
  static NearestTable table8 = make(8);
  static NearestTable table16 = make(16);
  return count <= 8 ? table8 : table16;
}

}  // namespace

int Nearest240(const Rgb8& colour) { return Table240().Nearest(colour); }

Rgb8 Colour256(int number) {
  if (number < 16) return kStandardColours[number];
  if (number >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (number - 232));
    return {grey, grey, grey};
  }
  const auto level = [](int l) {
    return static_cast<std::uint8_t>(l == 0 ? 0 : 55 + 40 * l);
  };
  const int c = number - 16;
  return {level(c / 36), level(c / 6 % 6), level(c % 6)};
}

int NearestStandard(const Rgb8& colour, int count) {
  return TableStandard(count).Nearest(colour);
}

}  // namespace ravinelo

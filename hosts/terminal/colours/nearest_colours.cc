#include "hosts/terminal/colours/nearest_colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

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

}  // namespace

ColourTable NearestColours(const std::vector<Rgb8>& palette,
                           const std::vector<std::uint8_t>& numbers,
                           float hue_weight) {
  std::vector<Point> points;
  points.reserve(palette.size());
  for (const Rgb8& colour : palette) points.push_back(ToPoint(colour));
  ColourTable table{};
  for (int index = 0; index < kColourTableSize; ++index) {
    const Point point = ToPoint(ColourOfEntry(index));
    std::size_t best = 0;
    float best_distance = Distance(point, points[0], hue_weight, INFINITY);
    for (std::size_t k = 1; k < points.size(); ++k) {
      const float d = Distance(point, points[k], hue_weight, best_distance);
      if (d < best_distance) {
        best = k;
        best_distance = d;
      }
    }
    table[index] = numbers[best];
  }
  return table;
}

}  // namespace ravinelo

#include "hosts/terminal/terminal_colours.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ravinelo {

namespace {

// A colour in OKLab, where equal distances look about equally different:
// the nearest colour there keeps a brown brown and a green green, where the
// nearest in RGB turns them pink and grey.
struct Lab {
  float l, a, b;
};

float Linear(int component) {
  const float c = static_cast<float>(component) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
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

float Distance(const Lab& x, const Lab& y) {
  const float l = x.l - y.l, a = x.a - y.a, b = x.b - y.b;
  return l * l + a * a + b * b;
}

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

using Table = std::vector<std::uint8_t>;

// `palette[k]` is the colour of number `numbers[k]`.
Table MakeTable(const std::vector<Rgb8>& palette,
                const std::vector<std::uint8_t>& numbers) {
  std::vector<Lab> labs;
  labs.reserve(palette.size());
  for (const Rgb8& colour : palette) labs.push_back(ToLab(colour));
  Table table(kSide * kSide * kSide);
  for (int r = 0; r < kSide; ++r) {
    for (int g = 0; g < kSide; ++g) {
      for (int b = 0; b < kSide; ++b) {
        const Rgb8 colour{LevelValue(r), LevelValue(g), LevelValue(b)};
        const Lab lab = ToLab(colour);
        std::size_t best = 0;
        float best_distance = Distance(lab, labs[0]);
        for (std::size_t k = 1; k < labs.size(); ++k) {
          const float d = Distance(lab, labs[k]);
          if (d < best_distance) {
            best = k;
            best_distance = d;
          }
        }
        table[Index(colour)] = numbers[best];
      }
    }
  }
  return table;
}

const Table& Table240() {
  static const Table table = [] {
    std::vector<Rgb8> palette;
    std::vector<std::uint8_t> numbers;
    const auto level = [](int l) {
      return static_cast<std::uint8_t>(l == 0 ? 0 : 55 + 40 * l);
    };
    for (int k = 16; k < 256; ++k) {
      numbers.push_back(static_cast<std::uint8_t>(k));
      if (k < 232) {
        const int c = k - 16;
        palette.push_back({level(c / 36), level(c / 6 % 6), level(c % 6)});
      } else {
        const auto grey = static_cast<std::uint8_t>(8 + 10 * (k - 232));
        palette.push_back({grey, grey, grey});
      }
    }
    return MakeTable(palette, numbers);
  }();
  return table;
}

const Table& TableStandard(int count) {
  const auto make = [](int n) {
    std::vector<Rgb8> palette(kStandardColours, kStandardColours + n);
    std::vector<std::uint8_t> numbers;
    for (int k = 0; k < n; ++k) numbers.push_back(static_cast<std::uint8_t>(k));
    return MakeTable(palette, numbers);
  };
  static const Table table8 = make(8);
  static const Table table16 = make(16);
  return count <= 8 ? table8 : table16;
}

}  // namespace

int Nearest240(const Rgb8& colour) { return Table240()[Index(colour)]; }

int NearestStandard(const Rgb8& colour, int count) {
  return TableStandard(count)[Index(colour)];
}

}  // namespace ravinelo

/*
 * Builds the two default colour tables at compile time. The 256-colour table joins fixed colours,
 * greys and hues, each hue picking its components from its group's five levels. The 64-colour
 * table follows from the bits of the register number alone.
 */
#include "pc/default_palette.h"

namespace ravinelo {
namespace {

// The 16-colour modes reach these same values through kSixteenColourPaletteRegisters: entry 6
// equals register 20 of the 64-colour set.
constexpr std::array<Rgb6, 16> kStandardColours = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

constexpr std::array<std::uint8_t, 16> kGreyRamp = {
    0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The five component levels of each group of 24 hues, from register 32 on.
constexpr std::array<std::array<std::uint8_t, 5>, 9> kHueGroupLevels = {{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};

// The 24 hues of a group as level numbers (red, green, blue): blue, magenta,
// red, yellow, green, cyan and back towards blue, four steps between
// neighbours.
constexpr std::array<std::array<std::uint8_t, 3>, 24> kHueLevels = {{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
    {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
    {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
    {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
}};

constexpr std::array<Rgb6, 256> MakeMode13Colours() {
  std::array<Rgb6, 256> colours{};
  for (int k = 0; k < 16; ++k) colours[k] = kStandardColours[k];
  for (int k = 0; k < 16; ++k) {
    colours[16 + k] = {kGreyRamp[k], kGreyRamp[k], kGreyRamp[k]};
  }
  for (int group = 0; group < 9; ++group) {
    const auto& levels = kHueGroupLevels[group];
    for (int hue = 0; hue < 24; ++hue) {
      const auto& level = kHueLevels[hue];
      // Group 1, hue 1 fills register 57: levels {1, 0, 4} pick {39, 31, 63}. The last hue lands
      // in register 247.
      colours[32 + group * 24 + hue] = {levels[level[0]], levels[level[1]],
                                        levels[level[2]]};
    }
  }
  // 248 to 255 stay black.
  return colours;
}

constexpr std::array<Rgb6, 64> MakeSixteenColourModeColours() {
  std::array<Rgb6, 64> colours{};
  for (int n = 0; n < 64; ++n) {
    const auto bit = [n](int k) { return (n >> k) & 1; };
    // For n = 20 bits 2 and 4 are set, which gives {42, 21, 0}.
    colours[n] = {static_cast<std::uint8_t>(42 * bit(2) + 21 * bit(5)),
                  static_cast<std::uint8_t>(42 * bit(1) + 21 * bit(4)),
                  static_cast<std::uint8_t>(42 * bit(0) + 21 * bit(3))};
  }
  return colours;
}

}  // namespace

// The header's extern declarations give both tables external linkage; constexpr alone would keep
// them local to this file.
constexpr std::array<Rgb6, 256> kMode13DefaultColours = MakeMode13Colours();
constexpr std::array<Rgb6, 64> kSixteenColourModeDefaultColours =
    MakeSixteenColourModeColours();

}  // namespace ravinelo

// The tables of nearest terminal colours: for a colour in RGB at 32 levels
// a component (0 and 255 among them), the number of the nearest of the 240
// (the 6 x 6 x 6 cube from 16, the grey ramp from 232) and of the first 16
// or 8 standard colours. They are made when the program is built
// (make_colour_tables), so that a look-up costs the same from the first.
#ifndef RAVINELO_HOSTS_TERMINAL_COLOURS_COLOUR_TABLES_H_
#define RAVINELO_HOSTS_TERMINAL_COLOURS_COLOUR_TABLES_H_

#include <array>
#include <cstdint>

#include "hosts/symbols/symbol_layout.h"

namespace ravinelo {

inline constexpr int kColourLevels = 32;
inline constexpr int kColourTableSize =
    kColourLevels * kColourLevels * kColourLevels;
using ColourTable = std::array<std::uint8_t, kColourTableSize>;

// The entry of `colour`: its nearest level in each component.
constexpr int ColourTableIndex(const Rgb8& colour) {
  const auto level = [](std::uint8_t component) {
    return (component * (kColourLevels - 1) + 127) / 255;
  };
  return (level(colour.red) * kColourLevels + level(colour.green)) *
             kColourLevels +
         level(colour.blue);
}

// The colour that entry `index` stands for.
constexpr Rgb8 ColourOfEntry(int index) {
  const auto value = [](int level) {
    return static_cast<std::uint8_t>((level * 255 + (kColourLevels - 1) / 2) /
                                     (kColourLevels - 1));
  };
  return {value(index / (kColourLevels * kColourLevels)),
          value(index / kColourLevels % kColourLevels),
          value(index % kColourLevels)};
}

extern const ColourTable kNearest240;
extern const ColourTable kNearestStandard16;
extern const ColourTable kNearestStandard8;

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_COLOURS_COLOUR_TABLES_H_

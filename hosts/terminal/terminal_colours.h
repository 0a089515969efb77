// The colour numbers of terminals without direct colour: the nearest of the
// 256-colour cube and grey ramp, and of the 8 or 16 standard colours.
#ifndef RAVINELO_HOSTS_TERMINAL_TERMINAL_COLOURS_H_
#define RAVINELO_HOSTS_TERMINAL_TERMINAL_COLOURS_H_

#include <cstdint>

#include "hosts/symbols/symbol_layout.h"

namespace ravinelo {

// The standard colours 0 to 15 as xterm shows them.
inline constexpr Rgb8 kStandardColours[16] = {
    {0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
    {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
    {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// The nearest colour of the 240 (the 6 x 6 x 6 cube from 16, the grey ramp
// from 232), and of the first `count` (8 or 16) standard colours: nearest in
// the components, with a colour held to its hue in OKLab (a brown stays
// brown, a green green). Each is a look-up in a table made when the program
// is built (colours/colour_tables.h).
int Nearest240(const Rgb8& colour);
int NearestStandard(const Rgb8& colour, int count);

// The colour of number `number` (0 to 255) as xterm shows it: the standard
// colours, the cube of levels 0, 95, 135, 175, 215, 255, the grey ramp.
constexpr Rgb8 Colour256(int number) {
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

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_TERMINAL_COLOURS_H_

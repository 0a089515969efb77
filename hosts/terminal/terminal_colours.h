// The colour numbers of terminals without direct colour: the nearest of the
// 256-colour cube and grey ramp, and of the 8 or 16 standard colours.
#ifndef RAVINELO_HOSTS_TERMINAL_TERMINAL_COLOURS_H_
#define RAVINELO_HOSTS_TERMINAL_TERMINAL_COLOURS_H_

#include "hosts/terminal/symbol_layout.h"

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
// brown, a green green). Each is a look-up in a table of 32 levels a
// component, whose entries are worked out as they are first looked up; not
// for use from more than one thread at once.
int Nearest240(const Rgb8& colour);
// The colour of number `number` (0 to 255) as xterm shows it: the standard
// colours, the cube of levels 0, 95, 135, 175, 215, 255, the grey ramp.
Rgb8 Colour256(int number);
int NearestStandard(const Rgb8& colour, int count);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_TERMINAL_COLOURS_H_

// The search behind the tables of nearest terminal colours, run when the
// program is built (make_colour_tables): for each entry of a table, the
// colour of a palette nearest in the components, with a colour held to its
// hue in OKLab (a brown stays brown, a green green).
#ifndef RAVINELO_HOSTS_TERMINAL_COLOURS_NEAREST_COLOURS_H_
#define RAVINELO_HOSTS_TERMINAL_COLOURS_NEAREST_COLOURS_H_

#include <vector>

#include "hosts/terminal/colours/colour_tables.h"

namespace ravinelo {

// The hue weights, in squared components per squared OKLab unit: the
// standard colours lie further apart than the 240, so their hue must weigh
// more to hold a colour to its hue.
inline constexpr float kHueWeight240 = 1.2e6f;
inline constexpr float kHueWeightStandard = 5.0e6f;

// For each entry of a table, `numbers[k]` of the nearest `palette[k]`.
ColourTable NearestColours(const std::vector<Rgb8>& palette,
                           const std::vector<std::uint8_t>& numbers,
                           float hue_weight);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_COLOURS_NEAREST_COLOURS_H_

// The standard colours that the display adapter loads when a mode is set.
#ifndef RAVINELO_PC_DEFAULT_PALETTE_H_
#define RAVINELO_PC_DEFAULT_PALETTE_H_

#include <array>
#include <cstdint>

#include "pc/colour_registers.h"

namespace ravinelo {

// All 256 colour registers after a switch to the 320 x 200 x 256 mode: the 16
// standard colours, a 16-step grey ramp, nine groups of 24 hues, 8 blacks.
extern const std::array<Rgb6, 256> kMode13DefaultColours;

// Colour registers 0 to 63 after a switch to a 16-colour mode: the 64-colour
// set in which register n has red 42*b2 + 21*b5, green 42*b1 + 21*b4 and blue
// 42*b0 + 21*b3 (bk is bit k of n).
extern const std::array<Rgb6, 64> kSixteenColourModeDefaultColours;

// The colour register that each of the 16 colours of the 16-colour modes
// shows through the attribute controller's palette registers.
inline constexpr std::array<std::uint8_t, 16> kSixteenColourPaletteRegisters = {
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace ravinelo

#endif  // RAVINELO_PC_DEFAULT_PALETTE_H_

// The colour numbers of terminals without direct colour.
#include "hosts/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace ravinelo {
namespace {

std::string Name(const Rgb8& c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," +
         std::to_string(c.blue);
}

TEST(NearestColourTest, EveryColourOfThePaletteIsItself) {
  const auto level = [](int l) {
    return static_cast<std::uint8_t>(l == 0 ? 0 : 55 + 40 * l);
  };
  for (int k = 16; k < 256; ++k) {
    const int c = k - 16;
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (k - 232));
    const Rgb8 colour =
        k < 232 ? Rgb8{level(c / 36), level(c / 6 % 6), level(c % 6)}
                : Rgb8{grey, grey, grey};
    // The cube's greys and the ramp's lie 3 to 7 apart: either is the
    // colour itself.
    const int got = Nearest240(colour);
    const int gc = got - 16;
    const auto got_grey = static_cast<std::uint8_t>(8 + 10 * (got - 232));
    const Rgb8 shown =
        got < 232 ? Rgb8{level(gc / 36), level(gc / 6 % 6), level(gc % 6)}
                  : Rgb8{got_grey, got_grey, got_grey};
    EXPECT_LE(std::max({std::abs(shown.red - colour.red),
                        std::abs(shown.green - colour.green),
                        std::abs(shown.blue - colour.blue)}),
              7)
        << Name(colour) << " as " << got;
  }
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(NearestStandard(kStandardColours[k], 16), k) << k;
    if (k < 8) {
      EXPECT_EQ(NearestStandard(kStandardColours[k], 8), k) << k;
    }
  }
}

TEST(NearestColourTest, AsTheEyeSeesIt) {
  // Colours of the title picture as true-colour symbols show them, where
  // the nearest in RGB is another hue: the track stays brown, not pink, and
  // the grass green, not grey.
  const struct {
    const char* what;
    Rgb8 colour;
    int of_240, of_16, of_8;
  } cases[] = {
      {"the track", {160, 96, 59}, 130, 8, 1},
      {"the grass", {46, 80, 38}, 22, 8, 1},
      {"black", {0, 0, 0}, 16, 0, 0},
      {"white", {255, 255, 255}, 231, 15, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Nearest240(c.colour), c.of_240) << c.what;
    EXPECT_EQ(NearestStandard(c.colour, 16), c.of_16) << c.what;
    EXPECT_EQ(NearestStandard(c.colour, 8), c.of_8) << c.what;
  }
}

}  // namespace
}  // namespace ravinelo

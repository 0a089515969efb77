// The colour numbers of terminals without direct colour.
#include "hosts/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <string>

namespace ravinelo {
namespace {

TEST(NearestColourTest, TheCubeTheGreyRampAndTheStandardColours) {
  const struct {
    Rgb8 colour;
    int of_240, of_16, of_8;
  } cases[] = {
      {{0, 0, 0}, 16, 0, 0},      {{255, 255, 255}, 231, 15, 7},
      {{255, 0, 0}, 196, 9, 1},   {{95, 135, 175}, 67, 8, 6},
      {{47, 48, 114}, 238, 8, 0}, {{128, 128, 128}, 244, 8, 3},
      {{8, 8, 8}, 232, 0, 0},     {{238, 238, 238}, 255, 7, 7},
      {{200, 0, 200}, 164, 5, 5},
  };
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.colour.red) + "," +
                             std::to_string(c.colour.green) + "," +
                             std::to_string(c.colour.blue);
    EXPECT_EQ(Nearest240(c.colour), c.of_240) << name;
    EXPECT_EQ(NearestStandard(c.colour, 16), c.of_16) << name;
    EXPECT_EQ(NearestStandard(c.colour, 8), c.of_8) << name;
  }
}

}  // namespace
}  // namespace ravinelo

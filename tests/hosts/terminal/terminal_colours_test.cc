// The colour numbers of terminals without direct colour.
#include "hosts/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

// The colours of the 256-colour numbers as xterm draws them: the six cube
// levels 0, 95, 135, 175, 215, 255 and the greys from 8 in steps of 10.
TEST(NearestColourTest, NumbersShowXtermsColours) {
  const struct {
    int number;
    Rgb8 colour;
  } kCases[] = {
      {16, {0, 0, 0}},  {17, {0, 0, 95}},       {22, {0, 95, 0}},
      {52, {95, 0, 0}}, {137, {175, 135, 95}},  {231, {255, 255, 255}},
      {232, {8, 8, 8}}, {255, {238, 238, 238}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Name(Colour256(c.number)), Name(c.colour)) << c.number;
  }
  // The 16 standard colours: xterm's default resources color0 to color15
  // (black, red3, green3, yellow3, blue2, magenta3, cyan3, gray90, gray50,
  // red, green, yellow, rgb:5c/5c/ff, magenta, cyan, white).
  const Rgb8 kXtermDefaults[16] = {
      {0x00, 0x00, 0x00}, {0xCD, 0x00, 0x00}, {0x00, 0xCD, 0x00},
      {0xCD, 0xCD, 0x00}, {0x00, 0x00, 0xEE}, {0xCD, 0x00, 0xCD},
      {0x00, 0xCD, 0xCD}, {0xE5, 0xE5, 0xE5}, {0x7F, 0x7F, 0x7F},
      {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
      {0x5C, 0x5C, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF},
      {0xFF, 0xFF, 0xFF}};
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(Name(kStandardColours[k]), Name(kXtermDefaults[k])) << k;
    EXPECT_EQ(Name(Colour256(k)), Name(kXtermDefaults[k])) << k;
  }
}

// Every entry of the three tables (made at build time) against the tables
// the program worked out at its start before: a digest of the 32,768
// numbers, in the order of red, green and blue levels. And a colour between
// levels is the nearest of its level.
TEST(NearestColourTest, TablesHoldTheColoursTheyAlwaysHad) {
  const auto level = [](int l) {
    return static_cast<std::uint8_t>((l * 255 + 15) / 31);
  };
  const struct {
    int count;  // 240, or 16 or 8 standard colours
    std::uint64_t digest;
  } kTables[] = {
      {240, 0x3b4b12e182dbce17},
      {16, 0xa2a3174ea0014804},
      {8, 0x86bfa84a79d85d20},
  };
  for (const auto& table : kTables) {
    const auto nearest = [&](const Rgb8& c) {
      return table.count == 240 ? Nearest240(c)
                                : NearestStandard(c, table.count);
    };
    std::vector<std::uint8_t> numbers;
    for (int r = 0; r < 32; ++r) {
      for (int g = 0; g < 32; ++g) {
        for (int b = 0; b < 32; ++b) {
          numbers.push_back(static_cast<std::uint8_t>(
              nearest({level(r), level(g), level(b)})));
        }
      }
    }
    std::uint64_t digest = 1469598103934665603u;  // FNV-1a
    for (const std::uint8_t n : numbers) {
      digest = (digest ^ n) * 1099511628211u;
    }
    EXPECT_EQ(digest, table.digest) << table.count;
    const Rgb8 between{static_cast<std::uint8_t>(level(5) + 3),
                       static_cast<std::uint8_t>(level(20) - 2), level(31)};
    EXPECT_EQ(nearest(between), numbers[(5 * 32 + 20) * 32 + 31])
        << table.count;
  }
}

TEST(NearestColourTest, KeepsTheHue) {
  // Colours of the title picture as true-colour symbols show them. The
  // nearest in the components alone turns the track pink (175,95,95) and
  // the grass grey in 256 colours, and the grass black in 16 and 8; the
  // nearest in OKLab alone turns the grass grey in 16 colours, red in 8.
  const auto brown = [](const Rgb8& c) {
    return c.red > c.green && c.green > c.blue;
  };
  // The standard colours have no brown: red or a grey, never a cold hue.
  const auto warm = [](const Rgb8& c) {
    return c.red >= c.green && c.green >= c.blue;
  };
  const auto green = [](const Rgb8& c) {
    return c.green > c.red && c.green > c.blue;
  };
  const auto grey = [](const Rgb8& c) {
    return c.red == c.green && c.green == c.blue;
  };
  const auto dark = [](const Rgb8& c) { return c.red + c.green + c.blue < 60; };
  const auto light = [](const Rgb8& c) {
    return c.red + c.green + c.blue > 600;
  };
  const struct {
    const char* what;
    Rgb8 colour;
    bool (*of_240)(const Rgb8&);
    bool (*of_standard)(const Rgb8&);  // of the 16 and of the 8
  } cases[] = {
      {"the track", {160, 96, 59}, brown, warm},
      {"the grass", {46, 80, 38}, green, green},
      {"a dark grey", {40, 40, 40}, grey, dark},
      {"a light grey", {200, 200, 200}, grey, light},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.of_240(Colour256(Nearest240(c.colour))))
        << c.what << " as " << Name(Colour256(Nearest240(c.colour)));
    for (int count : {16, 8}) {
      const Rgb8 shown = Colour256(NearestStandard(c.colour, count));
      EXPECT_TRUE(c.of_standard(shown))
          << c.what << " in " << count << " as " << Name(shown);
    }
  }
}

}  // namespace
}  // namespace ravinelo

/*
 * Moves colour values through the index and data ports and checks where each byte lands. An index
 * write picks a register, then the data port takes or gives red, green and blue in turn before
 * going on to the next register. Most tests start from Distinct(), send bytes through the ports
 * and compare with Register(), which takes a register number directly. The order of the port calls
 * therefore matters in each test.
 */
#include "pc/colour_registers.h"

#include <gtest/gtest.h>

namespace ravinelo {
namespace {

constexpr auto kRead = ColourRegisters::kReadIndexPort;
constexpr auto kWrite = ColourRegisters::kWriteIndexPort;
constexpr auto kData = ColourRegisters::kDataPort;

// Registers filled with distinct colours, so that a component written to or
// read from the wrong place shows.
ColourRegisters Distinct() {
  ColourRegisters colours;
  for (int k = 0; k < 256; ++k) {
    // The offsets 21 and 42 keep the three components of a register apart, and neighbouring
    // registers differ in each one. Register 100, for example, holds 36, 57 and 14.
    colours.SetRegister(k, {static_cast<std::uint8_t>(k % 64),
                            static_cast<std::uint8_t>((k + 21) % 64),
                            static_cast<std::uint8_t>((k + 42) % 64)});
  }
  return colours;
}

TEST(ColourRegistersTest,
     SevenHundredSixtyEightWritesFromZeroBlackenAllAndWrap) {
  ColourRegisters colours = Distinct();
  colours.WritePort(kWrite, 0);
  // 256 registers of three components take exactly 768 writes.
  for (int n = 0; n < 768; ++n) colours.WritePort(kData, 0);
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(colours.Register(k), (Rgb6{0, 0, 0})) << "register " << k;
  }
  colours.WritePort(kData, 33);  // the 769th goes to register 0's red
  EXPECT_EQ(colours.Register(0), (Rgb6{33, 0, 0}));
  EXPECT_EQ(colours.Register(1), (Rgb6{0, 0, 0}));
}

TEST(ColourRegistersTest, WriteIndexAdvancesFrom255ToZero) {
  ColourRegisters colours = Distinct();
  colours.WritePort(kWrite, 255);
  for (std::uint8_t value : {10, 11, 12, 13, 14})
    colours.WritePort(kData, value);
  EXPECT_EQ(colours.Register(255), (Rgb6{10, 11, 12}));
  // 13 and 14 run on into red and green of register 0. Its blue gets no write and keeps the 42
  // from Distinct().
  EXPECT_EQ(colours.Register(0), (Rgb6{13, 14, Distinct().Register(0).blue}));
}

TEST(ColourRegistersTest, DataKeepsTheLowSixBits) {
  const struct {
    std::uint8_t written, stored;
  } kCases[] = {{0, 0},    {1, 1},   {63, 63}, {64, 0},  {65, 1},
                {127, 63}, {128, 0}, {200, 8}, {255, 63}};
  // Values from 64 up wrap instead of being clamped: 200 is 3 * 64 + 8, so 8 is stored.
  for (const auto& c : kCases) {
    ColourRegisters colours;
    colours.WritePort(kWrite, 7);
    colours.WritePort(kData, c.written);
    EXPECT_EQ(colours.Register(7).red, c.stored) << "written " << +c.written;
  }
}

TEST(ColourRegistersTest, ReadsGiveRedGreenBlueThenNextRegistersRed) {
  const ColourRegisters reference = Distinct();
  for (int k : {0, 1, 100, 254, 255}) {
    ColourRegisters colours = Distinct();
    colours.WritePort(kRead, static_cast<std::uint8_t>(k));
    const Rgb6 expected = reference.Register(k);
    EXPECT_EQ(colours.ReadPort(kData), expected.red) << k;
    EXPECT_EQ(colours.ReadPort(kData), expected.green) << k;
    EXPECT_EQ(colours.ReadPort(kData), expected.blue) << k;
    // The fourth read has moved on to the next register; the modulo makes register 0 follow 255.
    EXPECT_EQ(colours.ReadPort(kData), reference.Register((k + 1) % 256).red)
        << k;
  }
}

TEST(ColourRegistersTest, IndexWriteRestartsAtRed) {
  ColourRegisters colours = Distinct();
  colours.WritePort(kWrite, 3);
  colours.WritePort(kData, 50);  // red of 3, then a new index mid-register
  colours.WritePort(kWrite, 9);
  colours.WritePort(kData, 51);
  // Red is stored as soon as it is written, without waiting for green and blue.
  EXPECT_EQ(colours.Register(3).red, 50);
  EXPECT_EQ(colours.Register(3).green, Distinct().Register(3).green);
  EXPECT_EQ(colours.Register(9).red, 51);

  // The same for reading: one read leaves the position at green of 9, yet the new index gives red
  // of 3, the 50 written above.
  colours.WritePort(kRead, 9);
  colours.ReadPort(kData);
  colours.WritePort(kRead, 3);
  EXPECT_EQ(colours.ReadPort(kData), 50);
}

TEST(ColourRegistersTest, ReadAndWriteIndexesAreSeparate) {
  ColourRegisters colours = Distinct();
  colours.WritePort(kRead, 20);
  colours.WritePort(kWrite, 30);
  // The read below falls between the first and second write of register 30, so a shared index or
  // component position would break one of the two sequences.
  colours.WritePort(kData, 1);
  EXPECT_EQ(colours.ReadPort(kData), Distinct().Register(20).red);
  colours.WritePort(kData, 2);
  colours.WritePort(kData, 3);
  EXPECT_EQ(colours.Register(30), (Rgb6{1, 2, 3}));
  EXPECT_EQ(colours.ReadPort(kData), Distinct().Register(20).green);
}

}  // namespace
}  // namespace ravinelo

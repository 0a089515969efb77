/*
 * Checks how setting a display mode, and going back to the one a run started in, affects the Pc's
 * memory, text screen, cursor and colour registers. The mode tests bring a new Pc to a starting
 * mode, mark its state, make the call under test and then see whether the marks survived or gave
 * way to an empty screen and a new palette. The marks go in last, because a switch during the
 * preparation would wipe them. Further tests compare the loaded registers with fixed colours and
 * the two default palettes with each other.
 */
#include "runtime/display.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/default_palette.h"
#include "runtime/stops.h"

namespace ravinelo {
namespace {

// Puts marks in the display memory and the colour registers, so that a test
// can see whether a switch cleared and reloaded them.
void Mark(Pc& pc) {
  pc.frame_buffer.fill(0x5A);
  pc.screen.Put(3, 7, Cell{'X'});
  pc.screen.SetCursor(10, 20);
  // Both palettes hold {0, 0, 0} in register 0, so {1, 2, 3} there can only mean that no palette
  // was loaded since.
  for (int k = 0; k < 256; ++k) pc.colours.SetRegister(k, {1, 2, 3});
}

// Samples are enough here: the first and last byte of the frame buffer, one cell, the cursor and
// register 0.
bool Marked(const Pc& pc) {
  return pc.frame_buffer[0] == 0x5A && pc.frame_buffer[65535] == 0x5A &&
         pc.screen.At(3, 7).byte == 'X' && pc.screen.cursor_row() == 10 &&
         pc.screen.cursor_column() == 20 &&
         pc.colours.Register(0) == Rgb6{1, 2, 3};
}

// Looks at every byte and cell, since one left over would show on the screen. Colours are not
// covered, so callers check the registers themselves.
bool Cleared(const Pc& pc) {
  for (auto byte : pc.frame_buffer) {
    if (byte != 0) return false;
  }
  // Rows and columns count from 1, and the bounds are the same in 40-column modes.
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (pc.screen.At(row, column) != Cell{}) return false;
    }
  }
  return pc.screen.cursor_row() == 1 && pc.screen.cursor_column() == 1;
}

TEST(SetDisplayModeTest, ModesAndTextGrids) {
  const struct {
    const char* name;
    std::vector<int> earlier;  // modes set before, from the 80-column text mode
    int mode;
    // Mode 0 takes over the width of the mode it follows: {13} then 0 gives 40 columns, {13, 9}
    // then 0 gives 80.
    int columns;
    // False where the mode asked for is already in force, so that the call must leave the marks
    // alone.
    bool switches;
  } kCases[] = {
      {"13 from text", {}, 13, 40, true},
      {"9 from text", {}, 9, 80, true},
      {"0 in text mode", {}, 0, 80, false},
      {"0 straight after 13", {13}, 0, 40, true},
      {"0 after 9", {13, 9}, 0, 80, true},
      {"9 after 13", {13}, 9, 80, true},
      {"13 after 13", {13}, 13, 40, false},
      {"9 after 9", {9}, 9, 80, false},
      {"0 in the 40-column mode 0", {13, 0}, 0, 40, false},
      {"13 after 40-column mode 0", {13, 0}, 13, 40, true},
      {"9 after 40-column mode 0", {13, 0}, 9, 80, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Pc pc;
    for (int mode : c.earlier) SetDisplayMode(pc, mode);
    Mark(pc);
    SetDisplayMode(pc, c.mode);
    EXPECT_EQ(pc.display.current, (DisplayMode{c.mode, c.columns, 25}));
    EXPECT_EQ(pc.screen.columns(), c.columns);
    if (c.switches) {
      EXPECT_TRUE(Cleared(pc));
      EXPECT_FALSE(pc.colours.Register(0) == (Rgb6{1, 2, 3}));
    } else {
      EXPECT_TRUE(Marked(pc)) << "a mode in force must change nothing";
    }
  }
}

TEST(SetDisplayModeTest, UnknownModeStopsWithIllegalFunctionCall) {
  Pc pc;
  // A mode other than the starting one shows that the refused call keeps what was set, not just
  // the default.
  SetDisplayMode(pc, 13);
  Mark(pc);
  try {
    SetDisplayMode(pc, 7);
    FAIL() << "no stop";
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.kind, StopKind::kFatalError);
    EXPECT_EQ(stop.error_number, error::kIllegalFunctionCall);
  }
  EXPECT_EQ(pc.display.current.mode, 13);
  EXPECT_TRUE(Marked(pc));
}

TEST(SetDisplayModeTest, Mode13LoadsTheStandard256Colours) {
  Pc pc;
  Mark(pc);
  SetDisplayMode(pc, 13);
  const struct {
    int k;
    Rgb6 colour;
  } kCases[] = {
      {0, {0, 0, 0}},      {1, {0, 0, 42}},     {6, {42, 21, 0}},
      {7, {42, 42, 42}},   {8, {21, 21, 21}},   {14, {63, 63, 21}},
      {15, {63, 63, 63}},  {16, {0, 0, 0}},     {17, {5, 5, 5}},
      {23, {24, 24, 24}},  {30, {56, 56, 56}},  {31, {63, 63, 63}},
      {32, {0, 0, 63}},    {37, {63, 0, 47}},   {44, {63, 63, 0}},
      {55, {0, 16, 63}},   {56, {31, 31, 63}},  {67, {63, 55, 31}},
      {80, {45, 45, 63}},  {94, {54, 63, 45}},  {103, {45, 49, 63}},
      {104, {0, 0, 28}},   {119, {7, 28, 0}},   {137, {28, 17, 14}},
      {152, {20, 20, 28}}, {171, {20, 28, 26}}, {176, {0, 0, 16}},
      {199, {0, 4, 16}},   {200, {8, 8, 16}},   {213, {14, 16, 8}},
      {224, {11, 11, 16}}, {235, {16, 15, 11}}, {247, {11, 12, 16}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(pc.colours.Register(c.k), c.colour) << "register " << c.k;
  }
  // Mark put {1, 2, 3} here too, so black proves that the load reaches the last register.
  for (int k = 248; k < 256; ++k) {
    EXPECT_EQ(pc.colours.Register(k), (Rgb6{0, 0, 0})) << "register " << k;
  }
}

TEST(SetDisplayModeTest, SixteenColourModesLoadTheEgaSet) {
  const struct {
    int k;
    Rgb6 colour;
  } kCases[] = {
      {0, {0, 0, 0}},     {1, {0, 0, 42}},    {6, {42, 42, 0}},
      {7, {42, 42, 42}},  {8, {0, 0, 21}},    {20, {42, 21, 0}},
      {36, {63, 0, 0}},   {56, {21, 21, 21}}, {57, {21, 21, 63}},
      {62, {63, 63, 21}}, {63, {63, 63, 63}},
  };
  for (int mode : {9, 0}) {
    Pc pc;
    // From mode 13 both 9 and 0 are real switches; on a new Pc mode 0 is already in force and
    // would load nothing.
    SetDisplayMode(pc, 13);
    Mark(pc);
    SetDisplayMode(pc, mode);
    for (const auto& c : kCases) {
      EXPECT_EQ(pc.colours.Register(c.k), c.colour)
          << "mode " << mode << " register " << c.k;
    }
  }
}

TEST(DefaultPaletteTest, SixteenStandardColoursInEveryMode) {
  for (int c = 0; c < 16; ++c) {
    // Colour c has two thirds of full intensity in each primary of its low
    // bits (red 4, green 2, blue 1), one third more in all three for colours
    // 8 to 15 (the light colours); brown (6) has its green at one third.
    const auto level = [c](int bit) {
      // Colour 12 is binary 1100: red gives 42 + 21 = 63, green and blue 21 each.
      return static_cast<std::uint8_t>(42 * ((c >> bit) & 1) + 21 * (c >> 3));
    };
    const Rgb6 standard =
        c == 6 ? Rgb6{42, 21, 0} : Rgb6{level(2), level(1), level(0)};
    EXPECT_EQ(kMode13DefaultColours[c], standard) << "colour " << c;
    // The 16-colour modes show the same colour through its palette register.
    EXPECT_EQ(
        kSixteenColourModeDefaultColours[kSixteenColourPaletteRegisters[c]],
        kMode13DefaultColours[c])
        << "colour " << c;
  }
}

TEST(RestoreStartModeTest, SwitchesBackOrReloadsColours) {
  const struct {
    const char* name;
    std::vector<int> before_start;  // modes set before the start is recorded
    std::vector<int> during_run;
    DisplayMode restored;
    // Width counts as well as the number: a start in 40-column mode 0 and an end in 80-column mode
    // 0 still need a switch.
    bool switches;
  } kCases[] = {
      {"ended in the start mode", {}, {13, 9, 0}, {0, 80, 25}, false},
      {"stopped in mode 13", {}, {13}, {0, 80, 25}, true},
      {"stopped in mode 9", {}, {13, 9}, {0, 80, 25}, true},
      {"stopped in the 40-column text", {}, {13, 0}, {0, 80, 25}, true},
      {"started in the 40-column text", {13, 0}, {13, 9, 0}, {0, 40, 25}, true},
      {"started in mode 13", {13}, {9, 0}, {13, 40, 25}, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Pc pc;
    for (int mode : c.before_start) SetDisplayMode(pc, mode);
    pc.screen.set_cursor_shape(CursorShape::kLowerHalf);
    RecordStartMode(pc);
    for (int mode : c.during_run) SetDisplayMode(pc, mode);
    // Differs from the recorded shape, so the restore has to bring the old one back.
    pc.screen.set_cursor_shape(CursorShape::kHidden);
    Mark(pc);

    RestoreStartMode(pc);
    EXPECT_EQ(pc.display.current, c.restored);
    EXPECT_EQ(pc.screen.columns(), c.restored.text_columns);
    EXPECT_EQ(pc.screen.cursor_shape(), CursorShape::kLowerHalf);
    if (c.switches) {
      EXPECT_TRUE(Cleared(pc));
    } else {
      // The last screen stays; only the colours are loaded again.
      EXPECT_EQ(pc.screen.At(3, 7).byte, 'X');
      EXPECT_EQ(pc.screen.cursor_row(), 10);
    }
    // White: register 15 in mode 13, register 63 in the 16-colour modes.
    EXPECT_EQ(pc.colours.Register(c.restored.mode == 13 ? 15 : 63),
              (Rgb6{63, 63, 63}));
    // Register 7 is the same grey in both palettes, so one check serves every case.
    EXPECT_EQ(pc.colours.Register(7), (Rgb6{42, 42, 42}));
  }
}

}  // namespace
}  // namespace ravinelo

#include "hosts/windows_console/console_cells.h"

#include <gtest/gtest.h>

#include <array>

namespace ravinelo {
namespace {

// The console's colours of Windows before 10: the 16 colours of the PC.
constexpr ConsoleColours kPcColours = {
    RGB(0, 0, 0),       RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(0, 128, 128),
    RGB(128, 0, 0),     RGB(128, 0, 128), RGB(128, 128, 0), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),
    RGB(255, 0, 0),     RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255)};

TEST(ConsoleCellsTest, AttributesKeepTheColoursAndDropBlink) {
  const struct {
    std::uint8_t pc;
    WORD console;
  } cases[] = {
      {0x07, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE},
      {0x1F, BACKGROUND_BLUE | FOREGROUND_RED | FOREGROUND_GREEN |
                 FOREGROUND_BLUE | FOREGROUND_INTENSITY},
      {0x4E, BACKGROUND_RED | FOREGROUND_RED | FOREGROUND_GREEN |
                 FOREGROUND_INTENSITY},
      {0x70, BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE},
      {0x8C, FOREGROUND_RED | FOREGROUND_INTENSITY},  // blinking bright red
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConsoleAttribute(c.pc), c.console) << int{c.pc};
  }
}

TEST(ConsoleCellsTest, TextRowsShowThePcsGlyphs) {
  TextScreen screen;
  screen.Put(3, 1, Cell{0xC9, 0x1F});   // box corner
  screen.Put(3, 2, Cell{0x84, 0x07});   // a with diaeresis
  screen.Put(3, 3, Cell{0x00, 0x07});   // NUL shows blank
  screen.Put(3, 80, Cell{0x01, 0x4E});  // smiling face
  std::array<CHAR_INFO, kScreenColumns> cells{};
  TextRowCells(screen, 3, cells);
  EXPECT_EQ(cells[0].Char.UnicodeChar, 0x2554);
  EXPECT_EQ(cells[0].Attributes, 0x1F);
  EXPECT_EQ(cells[1].Char.UnicodeChar, 0x00E4);
  EXPECT_EQ(cells[2].Char.UnicodeChar, L' ');
  EXPECT_EQ(cells[79].Char.UnicodeChar, 0x263A);
  EXPECT_EQ(cells[79].Attributes, 0x4E);

  // A 40-column grid leaves the columns past it blank and black.
  screen.set_columns(40);
  screen.Put(3, 40, Cell{'x', 0x07});
  TextRowCells(screen, 3, cells);
  EXPECT_EQ(cells[39].Char.UnicodeChar, L'x');
  EXPECT_EQ(cells[40].Char.UnicodeChar, L' ');
  EXPECT_EQ(cells[40].Attributes, 0);
  EXPECT_EQ(cells[79].Char.UnicodeChar, L' ');
  EXPECT_EQ(cells[79].Attributes, 0);
}

TEST(ConsoleCellsTest, PictureCellsAreHalfBlocksOfTheNearestColours) {
  Pc pc;
  pc.colours.SetRegister(1, Rgb6{63, 0, 0});    // red
  pc.colours.SetRegister(2, Rgb6{0, 0, 42});    // dark blue
  pc.colours.SetRegister(3, Rgb6{63, 63, 63});  // white
  pc.colours.SetRegister(4, Rgb6{0, 0, 0});     // black
  auto fill = [&](int x0, int y0, int width, int height, std::uint8_t index) {
    for (int y = y0; y < y0 + height; ++y) {
      for (int x = x0; x < x0 + width; ++x) {
        pc.frame_buffer[y * kPictureWidth + x] = index;
      }
    }
  };
  fill(0, 0, 4, 4, 1);  // cell (0, 0): red over dark blue
  fill(0, 4, 4, 4, 2);
  // The last cell: a top half of white and black half and half (a mean of
  // grey) over white.
  fill(316, 192, 2, 4, 3);
  fill(318, 192, 2, 4, 4);
  fill(316, 196, 4, 4, 3);
  std::array<CHAR_INFO, kScreenColumns * kScreenRows> cells{};
  PictureCells(pc, kPcColours, cells);
  EXPECT_EQ(cells[0].Char.UnicodeChar, 0x2580);
  EXPECT_EQ(cells[0].Attributes, 12 | (1 << 4));
  // The pixels outside them are register 0, black.
  EXPECT_EQ(cells[1].Attributes, 0);
  EXPECT_EQ(cells[kScreenColumns * kScreenRows - 1].Attributes, 8 | (15 << 4));
}

}  // namespace
}  // namespace ravinelo

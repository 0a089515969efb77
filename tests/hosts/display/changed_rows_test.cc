/*
 * Checks which pixel rows have to be painted again, by comparing a remembered display with the
 * present one. Each case prepares a PC, records it as painted, changes it or the blink phase, and
 * compares the reported rows with the expected ones. Text changes give one band of whole text
 * rows; a new mode, a changed colour or a changed picture gives all rows.
 */
#include "hosts/display/changed_rows.h"

#include <gtest/gtest.h>

#include <functional>

#include "runtime/display.h"

namespace ravinelo {
namespace {

// The pixel rows of text rows `first` to `last` (from 1).
PixelRows TextRows(int first, int last) {
  // Half-open, in pixels: with cells 16 high, text rows 3 to 10 give 32 to 160, and 160 is the
  // first row left out.
  return {(first - 1) * kCellHeight, last * kCellHeight};
}

constexpr BlinkPhase kOn{.cursor_on = true, .text_on = true};

TEST(ChangedRowsTest, OnlyTheTextRowsThatChanged) {
  const struct {
    const char* what;
    int mode;                         // the mode painted last and now
    std::function<void(Pc&)> before;  // the PC as it was painted
    std::function<void(Pc&)> change;  // what happened since
    BlinkPhase phase;                 // the phase now
    PixelRows expected;
  } cases[] = {
      {"nothing", 0, [](Pc&) {}, [](Pc&) {}, kOn, {}},
      {"a typed character", 0, [](Pc&) {},
       [](Pc& pc) { pc.screen.Put(5, 17, Cell{'x'}); }, kOn, TextRows(5, 5)},
      {"a cell written as it was",
       0,
       [](Pc&) {},
       [](Pc& pc) { pc.screen.Put(5, 17, Cell{}); },
       kOn,
       {}},
      {"a cell read",
       0,
       [](Pc&) {},
       [](Pc& pc) {
         const TextScreen& screen = pc.screen;
         EXPECT_EQ(screen.At(5, 17), Cell{});
       },
       kOn,
       {}},
      {"its attribute alone", 0, [](Pc&) {},
       [](Pc& pc) {
         pc.screen.Put(25, 80, Cell{' ', 0x70});
       },
       kOn, TextRows(25, 25)},
      {"two rows apart: the band between", 0, [](Pc&) {},
       [](Pc& pc) {
         // The result is a single range, so the untouched rows 4 to 9 between the two cells are
         // included.
         pc.screen.Put(3, 1, Cell{'a'});
         pc.screen.Put(10, 80, Cell{'b'});
       },
       kOn, TextRows(3, 10)},
      {"the cursor moved down", 0,
       [](Pc& pc) {
         pc.screen.set_cursor_shape(CursorShape::kUnderline);
         // Both places count: the old cursor has to be wiped from row 4 and the new one drawn in
         // row 6.
         pc.screen.SetCursor(4, 1);
       },
       [](Pc& pc) { pc.screen.SetCursor(6, 1); }, kOn, TextRows(4, 6)},
      {"the cursor blinked",
       0,
       [](Pc& pc) {
         pc.screen.set_cursor_shape(CursorShape::kLowerHalf);
         pc.screen.SetCursor(7, 9);
       },
       [](Pc&) {},
       {.cursor_on = false, .text_on = true},
       TextRows(7, 7)},
      {"the cursor shape changed", 0,
       [](Pc& pc) {
         pc.screen.set_cursor_shape(CursorShape::kUnderline);
         pc.screen.SetCursor(8, 9);
       },
       [](Pc& pc) { pc.screen.set_cursor_shape(CursorShape::kLowerHalf); }, kOn,
       TextRows(8, 8)},
      {"the cursor hidden: its old row", 0,
       [](Pc& pc) {
         pc.screen.set_cursor_shape(CursorShape::kUnderline);
         pc.screen.SetCursor(9, 1);
       },
       [](Pc& pc) {
         // Hidden and moved in one step: row 1 must not widen the band, since a hidden cursor has
         // nothing to draw at its new place.
         pc.screen.set_cursor_shape(CursorShape::kHidden);
         pc.screen.SetCursor(1, 1);
       },
       kOn, TextRows(9, 9)},
      {"a hidden cursor moved or blinked",
       0,
       [](Pc&) {},
       [](Pc& pc) { pc.screen.SetCursor(12, 40); },
       {.cursor_on = false, .text_on = false},
       {}},
      {"blinking text blinked",
       0,
       [](Pc& pc) {
         // 0x87 is 0x07 with the blink bit 0x80; the PC then stays as it is and only the text
         // phase differs.
         pc.screen.Put(20, 3, Cell{'b', 0x87});
       },
       [](Pc&) {},
       {.cursor_on = true, .text_on = false},
       TextRows(20, 20)},
      {"a colour of the text mode", 0, [](Pc&) {},
       [](Pc& pc) {
         pc.colours.SetRegister(7, {1, 2, 3});
       },
       kOn, kAllRows},
      {"a colour written as it was",
       0,
       [](Pc&) {},
       [](Pc& pc) { pc.colours.SetRegister(7, pc.colours.Register(7)); },
       kOn,
       {}},
      {"another mode", 0, [](Pc&) {}, [](Pc& pc) { SetDisplayMode(pc, 13); },
       kOn, kAllRows},
      {"a pixel of the picture", 13, [](Pc&) {},
       [](Pc& pc) {
         // The last pixel of the 320 x 200 picture, index 63999. The buffer is written directly,
         // so the test raises the change count itself.
         pc.frame_buffer[199 * 320 + 319] = 9;
         ++pc.frame_buffer_changes;
       },
       kOn, kAllRows},
      {"the picture's colours through the ports", 13, [](Pc&) {},
       [](Pc& pc) {
         // A single data byte after the index, one component of colour 200, is already a change.
         pc.colours.WritePort(ColourRegisters::kWriteIndexPort, 200);
         pc.colours.WritePort(ColourRegisters::kDataPort, 63);
       },
       kOn, kAllRows},
      {"a colour of the picture", 13, [](Pc&) {},
       [](Pc& pc) {
         pc.colours.SetRegister(255, {63, 0, 0});
       },
       kOn, kAllRows},
      {"text cells under the picture",
       13,
       [](Pc&) {},
       [](Pc& pc) { pc.screen.Put(1, 1, Cell{'x'}); },
       kOn,
       {}},
  };
  for (const auto& c : cases) {
    Pc pc;
    SetDisplayMode(pc, 9);
    SetDisplayMode(pc, c.mode);
    c.before(pc);
    ShownDisplay shown;
    EXPECT_EQ(ChangedRows(shown, pc, kOn), kAllRows) << "nothing shown yet";
    // Has to come after `before` and ahead of `change`: taken later, the record would already hold
    // the change and no case would report rows.
    shown.Take(pc, kOn);
    c.change(pc);
    const PixelRows rows = ChangedRows(shown, pc, c.phase);
    EXPECT_EQ(rows.first, c.expected.first) << c.what;
    EXPECT_EQ(rows.end, c.expected.end) << c.what;
  }
}

}  // namespace
}  // namespace ravinelo

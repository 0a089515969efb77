// The console's output: the byte rule with its control bytes, line ends,
// wrapping, scrolling of the text area, the item fit rule, the number form,
// the standard output and the key poll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp437.h"
#include "runtime/console_numbers.h"
#include "tests/runtime/console_fixture.h"

namespace ravinelo {
namespace {

struct FormCase {
  float value;
  const char* text;
};

class NumberFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(NumberFormTest, Formats) {
  EXPECT_EQ(FormatConsoleNumber(GetParam().value), GetParam().text);
}

// A value that is not negative gets a blank in place of the sign, and a zero before the point is
// dropped. Plain form holds up to seven digits: 1000000 stays plain, 10000000 becomes 1E+07.
// 0.012345678 rounds to the digits 1234568, which would need eight decimals, so it takes an
// exponent. 1234568.5 is an exact tie and goes up to 1234569, where rounding to even would give
// 1234568.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberFormTest,
    ::testing::Values(
        FormCase{1, " 1"}, FormCase{2, " 2"}, FormCase{3, " 3"},
        FormCase{0, " 0"}, FormCase{-0.0f, " 0"}, FormCase{-2, "-2"},
        FormCase{0.5f, " .5"}, FormCase{1234567, " 1234567"},
        FormCase{12345678, " 1.234568E+07"}, FormCase{0.0000001f, " .0000001"},
        FormCase{0.00000001f, " 1E-08"}, FormCase{10000000, " 1E+07"},
        FormCase{1000000, " 1000000"}, FormCase{0.1f, " .1"},
        FormCase{1.5f, " 1.5"}, FormCase{-0.25f, "-.25"},
        FormCase{-123.456f, "-123.456"}, FormCase{1.0f / 3, " .3333333"},
        FormCase{2.0f / 3, " .6666667"},
        // Half up on the first digit cut, also where the value is a tie.
        FormCase{1234567.5f, " 1234568"}, FormCase{1234568.5f, " 1234569"},
        // The float nearest 0.01 lies below it: the rounding carries.
        FormCase{0.01f, " .01"}, FormCase{0.012345678f, " 1.234568E-02"},
        FormCase{120000000, " 1.2E+08"}, FormCase{-65536, "-65536"},
        FormCase{3.4028235e38f, " 3.402823E+38"},
        FormCase{1e-45f, " 1.401298E-45"}));

// The byte rule and the control bytes, from a given cursor.
struct ByteCase {
  const char* name;
  int row, column;  // cursor before
  std::string bytes;
  int end_row, end_column;
};

class ControlByteTest : public ConsoleTest,
                        public ::testing::WithParamInterface<ByteCase> {};

// Starts from labelled rows, so a control byte that printed a glyph or erased something would show
// up in the row it started on.
TEST_P(ControlByteTest, MovesTheCursor) {
  const ByteCase& c = GetParam();
  NumberRows();
  pc.screen.SetCursor(c.row, c.column);
  console.PrintText(c.bytes);  // short enough for the fit rule to keep it
  EXPECT_EQ(CursorRow(), c.end_row);
  EXPECT_EQ(CursorColumn(), c.end_column);
  // Only a tab writes: spaces, from column 1 over the row's label.
  EXPECT_EQ(Row(c.row), c.column == 1 && c.bytes == "\t"
                            ? ""
                            : "row " + std::to_string(c.row));
  // The bell byte is not in the table, so no case here may ring.
  EXPECT_EQ(host.bells(), 0);
}

// Tab stops are at columns 1, 9, 17 and so on: from column 8 a tab goes to 9, from 70 to 73. Line
// feed and carriage return each go to column 1 of the next row. Right from column 78 passes 79 and
// 80 and then reaches row 4, column 1. The cursor moves stay within rows 1 to 24: at row 24,
// column 80 Right does nothing, nor does Left at row 1, column 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlByteTest,
    ::testing::Values(ByteCase{"TabFromColumn1", 3, 1, "\t", 3, 9},
                      ByteCase{"TabFromColumn8", 3, 8, "\t", 3, 9},
                      ByteCase{"TabFromColumn9", 3, 9, "\t", 3, 17},
                      ByteCase{"TabFromColumn70", 3, 70, "\t", 3, 73},
                      ByteCase{"LineFeed", 3, 40, "\n", 4, 1},
                      ByteCase{"CarriageReturn", 3, 40, "\r", 4, 1},
                      ByteCase{"Home", 3, 40, "\x0B", 1, 1},
                      ByteCase{"Right", 3, 40, "\x1C", 3, 41},
                      ByteCase{"RightFromColumn80", 3, 78, "\x1C\x1C\x1C", 4,
                               1},
                      ByteCase{"RightNotBelowRow24", 24, 80, "\x1C", 24, 80},
                      ByteCase{"Left", 3, 40, "\x1D", 3, 39},
                      ByteCase{"LeftFromColumn1", 3, 1, "\x1D", 2, 80},
                      ByteCase{"LeftNotAboveRow1", 1, 1, "\x1D\x1D", 1, 1},
                      ByteCase{"Up", 3, 40, "\x1E", 2, 40},
                      ByteCase{"UpNotAboveRow1", 1, 40, "\x1E", 1, 40},
                      ByteCase{"Down", 3, 40, "\x1F", 4, 40},
                      ByteCase{"DownNotBelowRow24", 24, 40, "\x1F", 24, 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, TabWritesSpacesAndFromALineFullRowStartsTheNext) {
  NumberRows();
  pc.screen.SetCursor(1, 1);
  // The tab starts in column 3 and writes six spaces up to column 8, so the "c" is in column 9.
  console.PrintText("ab\tc");
  EXPECT_EQ(Row(1), "ab      c");
  console.PrintLine("");
  // The 80 bytes fill row 2 and leave the wrap pending. The tab then wraps to row 3 and writes
  // eight spaces over its label, ending in column 9.
  console.PrintText(std::string(80, 'x') + "\t");
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorColumn(), 9);
  EXPECT_EQ(Row(3), "");
  // These 73 bytes do not fit from column 9, so the item moves to row 4. The tab starts in column
  // 73 and fills columns 73 to 80, which leaves the full-row state instead of a new row.
  console.PrintText(std::string(72, 'y') + "\t");
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(CursorColumn(), 81);
}

TEST_F(ConsoleTest, BellByteRingsWithoutMoving) {
  pc.screen.SetCursor(5, 7);
  console.PrintText("\x07");
  EXPECT_EQ(host.bells(), 1);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorColumn(), 7);
  EXPECT_EQ(Row(5), "");
}

TEST_F(ConsoleTest, FormFeedClearsTheWholeScreen) {
  NumberRows();
  pc.screen.SetCursor(10, 10);
  // The literal is split because a hex escape takes in the hex digits that follow it, so "\x0Ca"
  // would not be a form feed and an "a".
  console.PrintText(
      "\x0C"
      "a");
  EXPECT_EQ(Row(1), "a");
  // Row 25 is cleared too, although scrolling the text area leaves it alone.
  for (int row = 2; row <= kScreenRows; ++row) EXPECT_EQ(Row(row), "");
}

TEST_F(ConsoleTest, OtherBytesAreGlyphsInAttribute7) {
  // Gives the first cell another attribute, so the test shows that printing replaces the attribute
  // as well as the byte.
  pc.screen.Put(1, 1, Cell{' ', 0x1F});
  // Built from a list of characters because the leading NUL would end a plain string literal.
  const std::string bytes = {'\x00', '\x01', '\x06', '\x08', '\x0E',
                             '\x1B', '\x7F', '\x84', '\xFF'};
  console.PrintText(bytes);
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    EXPECT_EQ(pc.screen.At(1, static_cast<int>(k) + 1),
              (Cell{static_cast<std::uint8_t>(bytes[k]), kNormalAttribute}));
  }
  EXPECT_EQ(CursorColumn(), 10);
}

TEST_F(ConsoleTest, ClearScreenBlanksAllRowsAndHomesTheCursor) {
  NumberRows();
  // A coloured cell in the last corner shows that row 25 is cleared to its end and that attributes
  // are reset too.
  pc.screen.Put(25, 80, Cell{'z', 0x4E});
  pc.screen.SetCursor(12, 30);
  console.ClearScreen();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // An assertion that stops at the first wrong cell, so a failure does not report up to 2000
      // of them.
      ASSERT_EQ(pc.screen.At(row, column), Cell{});
    }
  }
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(ConsoleTest, EmptyPrintLinesLeaveOneEmptyRowEach) {
  console.PrintLine("");
  EXPECT_EQ(CursorRow(), 2);
  console.PrintLine("");
  console.PrintLine("");
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(CursorColumn(), 1);
}

// After 80 bytes the cursor is still on row 1 with the wrap pending. The line end uses up that
// wrap, so "b" lands on row 2, not 3.
TEST_F(ConsoleTest, AFullRowLineLeavesNoEmptyRow) {
  console.PrintLine(std::string(80, 'a'));
  console.PrintLine("b");
  EXPECT_EQ(Row(1), std::string(80, 'a'));
  EXPECT_EQ(Row(2), "b");
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(ConsoleTest, LineFullStateWrapsOnTheNextPrintableByte) {
  console.PrintText(std::string(80, 'a'));
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 81);
  console.PrintText("");  // an empty item never moves
  EXPECT_EQ(CursorColumn(), 81);
  console.PrintText("\x07");  // nor does a byte that is not printed
  EXPECT_EQ(CursorRow(), 2);  // ... the fit rule still counts it
  EXPECT_EQ(CursorColumn(), 1);
}

struct FitCase {
  const char* name;
  int column;     // cursor before
  int length;     // bytes in the item
  int start_row;  // where the item's first byte lands
  int start_column;
  int end_row, end_column;
};

class FitRuleTest : public ConsoleTest,
                    public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitRuleTest, MovesAnItemThatDoesNotFit) {
  const FitCase& c = GetParam();
  pc.screen.SetCursor(5, c.column);
  console.PrintText(std::string(c.length, 'i'));
  EXPECT_EQ(pc.screen.At(c.start_row, c.start_column).byte, 'i');
  // The blank to the left shows that the item starts here and not earlier.
  if (c.start_column > 1) {
    EXPECT_EQ(pc.screen.At(c.start_row, c.start_column - 1).byte, ' ');
  }
  EXPECT_EQ(CursorRow(), c.end_row);
  EXPECT_EQ(CursorColumn(), c.end_column);
}

// An item fits if column + length - 1 is at most 80. From 75, ten bytes would end in 84, so they
// move to row 6; from 71 they end in 80 and stay. An item longer than a row moves only if it is
// not yet in column 1: 100 bytes from column 1 end on row 6 after 80 + 20, but from column 10 they
// start on row 6 and end on row 7.
INSTANTIATE_TEST_SUITE_P(
    Table, FitRuleTest,
    ::testing::Values(FitCase{"TenBytesAt75Move", 75, 10, 6, 1, 6, 11},
                      FitCase{"TenBytesAt71Fit", 71, 10, 5, 71, 5, 81},
                      FitCase{"NameAfterRaceLabel", 44, 40, 6, 1, 6, 41},
                      FitCase{"LongItemInColumn1Wraps", 1, 100, 5, 1, 6, 21},
                      FitCase{"LongItemFurtherRightMovesThenWraps", 10, 100, 6,
                              1, 7, 21},
                      FitCase{"OneByteInLineFullState", 81, 1, 6, 1, 6, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The number, its sign column and its trailing space are fitted as one item. " 2 " from column 78
// ends exactly in column 80, while "-3 " from 79 would need column 81 and moves as a whole,
// leaving the cursor in column 4 of row 6.
TEST_F(ConsoleTest, NumberIsOneItemWithItsTrailingSpace) {
  console.PrintText("1. Vaihtoehto:");
  console.PrintNumber(1);
  console.PrintText("= ");
  console.PrintText("Junttila");
  EXPECT_EQ(Row(1), "1. Vaihtoehto: 1 = Junttila");

  pc.screen.SetCursor(3, 78);  // room for " 2 "
  console.PrintNumber(2);
  EXPECT_EQ(Row(3), std::string(77, ' ') + " 2");
  EXPECT_EQ(CursorColumn(), 81);
  pc.screen.SetCursor(5, 79);  // the trailing space does not fit
  console.PrintNumber(-3);
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(Row(6), "-3");
  EXPECT_EQ(CursorColumn(), 4);
}

TEST_F(ConsoleTest, ScrollingMovesRows1To24AndLeavesRow25) {
  NumberRows();
  pc.screen.Put(25, 80, Cell{'z', 0x4E});
  pc.screen.SetCursor(24, 1);
  // The "x" replaces only the first letter of the label on row 24, so that row reads "xow 24"
  // after it has scrolled to 23.
  console.PrintLine("x");
  EXPECT_EQ(Row(1), "row 2");
  EXPECT_EQ(Row(22), "row 23");
  EXPECT_EQ(Row(23), "xow 24");
  EXPECT_EQ(Row(24), "");
  // Only the label is compared, because the cell in column 80 makes the row's text longer.
  EXPECT_EQ(Row(25).substr(0, 6), "row 25");
  EXPECT_EQ(pc.screen.At(25, 80), (Cell{'z', 0x4E}));
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(ConsoleTest, WrappingAtRow24ScrollsTheTextArea) {
  NumberRows();
  pc.screen.SetCursor(24, 1);
  // The item starts in column 1, so it is not moved. Its 81st byte wraps at row 24 and scrolls
  // once, leaving 80 bytes on row 23 and 20 on row 24.
  console.PrintText(std::string(100, 'w'));
  EXPECT_EQ(Row(1), "row 2");
  EXPECT_EQ(Row(23), std::string(80, 'w'));
  EXPECT_EQ(Row(24), std::string(20, 'w'));
  EXPECT_EQ(Row(25), "row 25");
  // A line end from the line-full state on row 24 scrolls once, not twice.
  console.PrintLine(std::string(60, 'v'));
  EXPECT_EQ(Row(23), std::string(20, 'w') + std::string(60, 'v'));
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(1), "row 3");
}

TEST_F(ConsoleTest, StandardOutputWritesAsTheSystemConsole) {
  pc.screen.SetCursor(3, 5);
  // Here carriage return and line feed work as a pair: one returns to column 1 and the other goes
  // down a row, so the text is on row 4 and the cursor ends on row 5.
  console.WriteStandardOutput("\r\nFile not found\r\n\a");
  EXPECT_EQ(Row(4), "File not found");
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(host.bells(), 1);
  // It wraps at once after the last column.
  console.WriteStandardOutput(std::string(85, 's'));
  EXPECT_EQ(Row(5), std::string(80, 's'));
  EXPECT_EQ(Row(6), std::string(5, 's'));
  EXPECT_EQ(CursorColumn(), 6);
  // The standard output is the console here, so the host receives no bytes for it.
  EXPECT_EQ(host.stdout_bytes(), "");
}

TEST_F(ConsoleTest, StandardOutputScrollsTheWholeScreen) {
  NumberRows();
  pc.screen.SetCursor(24, 1);
  // The first line end reaches row 25 and the second scrolls all 25 rows, so the label of row 25
  // moves up to 24 as well.
  console.WriteStandardOutput("\r\n\r\nHit any key");
  EXPECT_EQ(Row(1), "row 2");
  EXPECT_EQ(Row(23), "row 24");
  EXPECT_EQ(Row(24), "row 25");
  EXPECT_EQ(Row(25), "Hit any key");
  EXPECT_EQ(CursorRow(), 25);
  // The text before it ends in column 11, so 69 bytes fill the row and the other 11 wrap, which
  // scrolls once more.
  console.WriteStandardOutput(std::string(80, 'x'));
  EXPECT_EQ(Row(24), "Hit any key" + std::string(69, 'x'));
  EXPECT_EQ(Row(25), std::string(11, 'x'));
}

TEST_F(ConsoleTest, StandardOutputStartsAtTheVisibleCursor) {
  // The pending wrap is at column 81, but the visible cursor is in column 80. Standard output
  // starts there: the first "*" replaces the last "a" and the rest wraps to row 2.
  console.PrintText(std::string(80, 'a'));
  console.WriteStandardOutput("*Break*");
  EXPECT_EQ(Row(1), std::string(79, 'a') + "*");
  EXPECT_EQ(Row(2), "Break*");
}

TEST_F(ConsoleTest, RedirectedStandardOutputLeavesTheScreen) {
  host.set_stdout_is_console(false);
  pc.screen.SetCursor(3, 5);
  console.WriteStandardOutput("\r\nDisk full\r\n");
  EXPECT_EQ(host.stdout_bytes(), "\r\nDisk full\r\n");
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorColumn(), 5);
}

TEST_F(ConsoleTest, PollKeyNeverWaitsAndGivesEachKeyOnce) {
  host.Add(keys::Char('x'));  // a scripted key arrives only when waited for
  EXPECT_EQ(console.PollKey(), "");
  // No snapshot means that the poll did not make the host wait for a key.
  EXPECT_TRUE(host.snapshots().empty());
  std::vector<KeyEvent> typed = {keys::Char('a'), keys::Special(scan::kF1),
                                 keys::Break(), keys::Char(0x84)};
  // Puts the keys straight into the PC's key queue, where a poll can find them without waiting.
  pc.keys.TakeAll(typed);
  EXPECT_EQ(console.PollKey(), "a");
  // A key without a character gives two bytes, NUL and its scan code. The length is passed because
  // the NUL would otherwise end the string.
  EXPECT_EQ(console.PollKey(), std::string("\0\x3B", 2));
  EXPECT_EQ(console.PollKey(), "");  // the break is taken out
  EXPECT_EQ(console.PollKey(), "\x84");
  EXPECT_EQ(console.PollKey(), "");
  EXPECT_TRUE(pc.keys.Empty());
  EXPECT_EQ(pc.screen.cursor_shape(), CursorShape::kHidden);
}

}  // namespace
}  // namespace ravinelo

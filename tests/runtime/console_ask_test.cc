// AskText and AskNumber through the real console: the results of typed
// replies, the re-ask with its rows, and where the cursor goes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "runtime/stops.h"
#include "tests/runtime/console_fixture.h"

namespace ravinelo {
namespace {

// A reply that is re-asked is followed by an accepted one; the screen then
// shows whether the rejected one got its error row.
constexpr std::string_view kAccepted = "";

struct NumberCase {
  std::string reply;
  std::optional<float> value;  // nullopt: re-asked
  // An empty message on a rejected reply means that "Redo from start" comes alone.
  std::string_view message;    // the error row before "Redo from start"
};

// Each case gets a new fixture, whose constructor clears the screen, so the prompt starts in row
// 1, column 1.
class AskNumberTest : public ConsoleTest,
                      public ::testing::WithParamInterface<NumberCase> {};

TEST_P(AskNumberTest, GivesTheNumberOrAsksAgain) {
  const NumberCase& c = GetParam();
  host.AddLine(c.reply);
  // AskNumber returns only with an accepted reply, so a rejected one needs a second line to end
  // the call.
  if (!c.value) host.AddLine("5");
  const float result = console.AskNumber("Luku");
  if (c.value) {
    EXPECT_EQ(result, *c.value);
    // The prompt and the reply took row 1, so one line end leaves the cursor on an empty row 2.
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(CursorRow(), 2);
    return;
  }
  EXPECT_EQ(result, 5);
  EXPECT_EQ(Row(1), "Luku? " + c.reply);
  EXPECT_EQ(Row(2), "");
  // Row 2 stays empty, so the error rows start at 3. For "1e40" they are "Overflow" on 3 and "Redo
  // from start" on 4, with the new prompt on 5 and the cursor on 6; for "x" there is no message
  // and all of these come one row earlier.
  int row = 3;
  if (!c.message.empty()) {
    EXPECT_EQ(Row(row++), c.message);
  }
  EXPECT_EQ(Row(row++), "Redo from start");
  EXPECT_EQ(Row(row++), "Luku? 5");
  EXPECT_EQ(CursorRow(), row);
  EXPECT_EQ(CursorColumn(), 1);
}

// An empty reply counts as 0, and blanks are dropped even between digits, so "1 2" is 12. "&HFFFF"
// is taken as a signed 16-bit value: 65535 - 65536 = -1. "2.00000001" rounds to the nearest float,
// 2. "1e40" is above the largest float, about 3.4e38, hence "Overflow". A comma makes two fields
// where one is wanted, so "7,8" is asked again without a message.
INSTANTIATE_TEST_SUITE_P(
    Replies, AskNumberTest,
    ::testing::Values(
        NumberCase{"", 0.0f, kAccepted}, NumberCase{"  7  ", 7.0f, kAccepted},
        NumberCase{"+7", 7.0f, kAccepted}, NumberCase{"7.0", 7.0f, kAccepted},
        NumberCase{"7e0", 7.0f, kAccepted}, NumberCase{"7!", 7.0f, kAccepted},
        NumberCase{"&H7", 7.0f, kAccepted}, NumberCase{"&O7", 7.0f, kAccepted},
        NumberCase{"1 2", 12.0f, kAccepted},
        NumberCase{"2.00000001", 2.0f, kAccepted},
        NumberCase{"-2.5", -2.5f, kAccepted},
        NumberCase{"&HFFFF", -1.0f, kAccepted},
        NumberCase{"&", 0.0f, kAccepted},
        NumberCase{"7,8", std::nullopt, kAccepted},
        NumberCase{"x", std::nullopt, kAccepted},
        NumberCase{"abc", std::nullopt, kAccepted},
        NumberCase{"1a", std::nullopt, kAccepted},
        NumberCase{"1e40", std::nullopt, "Overflow"},
        NumberCase{"7.5%", std::nullopt, "Type mismatch"}));

struct TextCase {
  std::string reply;
  std::optional<std::string> field;  // nullopt: re-asked
};

class AskTextTest : public ConsoleTest,
                    public ::testing::WithParamInterface<TextCase> {};

// Works like the number test, but a rejected text gives no message of its own, so "Redo from
// start" is on row 3 and the new prompt on row 4.
TEST_P(AskTextTest, GivesTheFieldOrAsksAgain) {
  const TextCase& c = GetParam();
  host.AddLine(c.reply);
  if (!c.field) host.AddLine("ok");
  const std::string result = console.AskText("Nimi");
  if (c.field) {
    EXPECT_EQ(result, *c.field);
    EXPECT_EQ(CursorRow(), 2);
    return;
  }
  EXPECT_EQ(result, "ok");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(3), "Redo from start");
  EXPECT_EQ(Row(4), "Nimi? ok");
}

// Outer blanks go unless quotes enclose them, and the closing quote may be missing. A comma
// outside quotes or text after the closing quote causes a re-ask, while a quote inside an unquoted
// field is kept. The last reply is typed as UTF-8 but comes back in code page 437 bytes.
INSTANTIATE_TEST_SUITE_P(
    Replies, AskTextTest,
    ::testing::Values(TextCase{"", ""}, TextCase{"   ", ""},
                      TextCase{"  abc  ", "abc"}, TextCase{"\"abc\"", "abc"},
                      TextCase{"\"abc", "abc"},
                      TextCase{"\"  abc  \"", "  abc  "},
                      TextCase{"a,b", std::nullopt},
                      TextCase{"\"abc\"x", std::nullopt},
                      TextCase{"ab\"cd", "ab\"cd"}, TextCase{"\"a,b\"", "a,b"},
                      TextCase{"Älä Öö", std::string("Älä Öö"_cp437)}));

TEST_F(ConsoleTest, EmptyPromptOnRow24ShowsOnlyTheMarkAndScrollsAfterEnter) {
  NumberRows();
  pc.screen.SetCursor(24, 1);
  // NumberRows left a label on row 24, which would otherwise show behind the mark.
  for (int column = 1; column <= kScreenColumns; ++column) {
    pc.screen.Put(24, column, Cell{});
  }
  host.AddLine("3");
  EXPECT_EQ(console.AskNumber(""), 3);
  // The first snapshot is from the wait for the first key. Row drops trailing blanks, so the mark
  // "? " reads as "?".
  EXPECT_EQ(host.snapshots()[0].Row(24), "?");
  EXPECT_EQ(Row(1), "row 2");
  EXPECT_EQ(Row(23), "? 3");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(25), "row 25");
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(CursorColumn(), 1);
}

// Five line ends happen on row 24: after the reply, the empty row, "Overflow", "Redo from start"
// and the second reply. Each scrolls by one, so the first prompt ends on row 24 - 5 = 19.
TEST_F(ConsoleTest, ReAskAtTheBottomScrollsForEveryLineEnd) {
  pc.screen.SetCursor(24, 1);
  host.AddLine("1e40");
  host.AddLine("4");
  EXPECT_EQ(console.AskNumber("Luku"), 4);
  EXPECT_EQ(Row(19), "Luku? 1e40");
  EXPECT_EQ(Row(20), "");
  EXPECT_EQ(Row(21), "Overflow");
  EXPECT_EQ(Row(22), "Redo from start");
  EXPECT_EQ(Row(23), "Luku? 4");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(25), "");
}

TEST_F(ConsoleTest, ReplyStartsOnTheNextRowWhenTheMarkFillsTheRow) {
  host.AddLine("ab");
  // With 78 bytes of prompt the "?" is in column 79 and its blank in column 80, which leaves no
  // room for the reply on row 1.
  const std::string prompt(78, 'p');
  EXPECT_EQ(console.AskText(prompt), "ab");
  EXPECT_EQ(Row(1), prompt + "?");
  EXPECT_EQ(Row(2), "ab");
  // While waiting for the first key the cursor already stood on row 2.
  EXPECT_EQ(host.snapshots()[0].screen.cursor_row(), 2);
  EXPECT_EQ(host.snapshots()[0].screen.cursor_column(), 1);
  EXPECT_EQ(CursorRow(), 3);
}

// Six bytes fit in columns 75 to 80 and the other four wrap. The fit rule of PrintText would have
// moved the whole prompt to row 4.
TEST_F(ConsoleTest, PromptThatDoesNotFitIsNotMoved) {
  pc.screen.SetCursor(3, 75);
  host.AddLine("x");
  console.AskText("0123456789");
  EXPECT_EQ(Row(3), std::string(74, ' ') + "012345");
  EXPECT_EQ(Row(4), "6789? x");
}

// The mark takes 2 columns, so 78 bytes of the reply are on row 1 and 22 on row 2. Home puts the
// cursor back on row 1, and Enter still returns the whole reply but goes only to row 2. The "X"
// printed there replaces one of the 22 bytes and leaves 21.
TEST_F(ConsoleTest, EnterOnTheFirstRowOfATwoRowReplyEndsTheLineThere) {
  const std::string reply(100, 'r');
  host.Add(keys::Text(reply));
  host.Add(keys::Special(scan::kHome));
  host.Add(keys::Enter());
  EXPECT_EQ(console.AskText(""), reply);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 1);
  console.PrintText("X");
  EXPECT_EQ(Row(1), "? " + std::string(78, 'r'));
  EXPECT_EQ(Row(2), "X" + std::string(21, 'r'));
}

TEST_F(ConsoleTest, EnterOnTheLastRowOfATwoRowReplyEndsBelowIt) {
  const std::string reply(100, 'r');
  host.AddLine(reply);
  EXPECT_EQ(console.AskText(""), reply);
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorColumn(), 1);
}

// The mark and 78 bytes fill the 80 columns exactly. Column 81 stands for a full row whose wrap is
// still pending, so the line end goes to row 2, not 3.
TEST_F(ConsoleTest, ReplyEndingInTheLastColumnLeavesNoEmptyRow) {
  host.AddLine(std::string(78, 'r'));
  console.AskText("");
  // While the last key was awaited the cursor was in the line-full state.
  EXPECT_EQ(host.last().screen.cursor_row(), 1);
  EXPECT_EQ(host.last().screen.cursor_column(), 81);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(ConsoleTest, CursorShowsTheModeOnlyWhileAReplyIsTyped) {
  host.Add(keys::Char('a'));
  host.Add(keys::Special(scan::kIns));
  host.Add(keys::Char('b'));
  host.Add(keys::Enter());
  EXPECT_EQ(pc.screen.cursor_shape(), CursorShape::kHidden);
  console.AskText("");
  const auto& waits = host.snapshots();
  // One wait per key, each seen before its key is handled: the third wait is the first one after
  // Ins, so the shape changes there.
  ASSERT_EQ(waits.size(), 4u);
  EXPECT_EQ(waits[0].screen.cursor_shape(), CursorShape::kUnderline);
  EXPECT_EQ(waits[1].screen.cursor_shape(), CursorShape::kUnderline);
  EXPECT_EQ(waits[2].screen.cursor_shape(), CursorShape::kLowerHalf);
  EXPECT_EQ(waits[3].screen.cursor_shape(), CursorShape::kLowerHalf);
  EXPECT_EQ(pc.screen.cursor_shape(), CursorShape::kHidden);
  // The next reply starts in overwrite mode again.
  host.AddLine("");
  console.AskText("");
  EXPECT_EQ(host.last().screen.cursor_shape(), CursorShape::kUnderline);
}

TEST_F(ConsoleTest, CursorWaitsAtTheEditPosition) {
  host.Add(keys::Text("abcd"));
  host.Add(keys::Special(scan::kLeft));
  host.Add(keys::Special(scan::kLeft));
  host.Add(keys::Enter());
  console.AskText("P");
  EXPECT_EQ(host.last().screen.cursor_row(), 1);
  // "P? " takes columns 1 to 3, so "abcd" is in 4 to 7 and the cursor after it in 8; two moves
  // left give 6.
  EXPECT_EQ(host.last().screen.cursor_column(), 6);  // under the "c"
}

struct BreakCase {
  const char* name;
  std::vector<KeyEvent> before;
  KeyEvent key;
  int column;  // where the cursor stands for "*Break*"
};

class BreakTest : public ConsoleTest,
                  public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakTest, EndsTheProgramWithTheCursorAtTheEditPosition) {
  host.Add(GetParam().before);
  host.Add(GetParam().key);
  // If the break key did not end the reply, the Enter of this line would, and FAIL below would
  // report it.
  host.AddLine("never returned");
  try {
    console.AskText("Nimi");
    FAIL() << "the reply was returned";
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.kind, StopKind::kBreak);
  }
  EXPECT_EQ(Row(1), "Nimi? abc");
  EXPECT_EQ(CursorRow(), 1);
  // "Nimi? " takes six columns, so "abc" is in 7 to 9 and the cursor after it in 10, or in 9 after
  // one move left.
  EXPECT_EQ(CursorColumn(), GetParam().column);
  EXPECT_EQ(pc.screen.cursor_shape(), CursorShape::kHidden);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BreakTest,
    ::testing::Values(
        BreakCase{"CtrlBreakAtEnd", keys::Text("abc"), keys::Break(), 10},
        BreakCase{"CtrlCAtEnd", keys::Text("abc"), keys::Char(0x03), 10},
        BreakCase{"CtrlCInside",
                  {keys::Char('a'), keys::Char('b'), keys::Char('c'),
                   keys::Special(scan::kLeft)},
                  keys::Char(0x03),
                  9}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravinelo

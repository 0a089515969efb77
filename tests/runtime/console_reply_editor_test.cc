// The reply editor's key table, its insert and overwrite rules, the word
// moves and the 255-byte limit; and how the console redraws a reply.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "runtime/reply_editor.h"
#include "tests/runtime/console_fixture.h"
#include "tests/support/scripted_host.h"

namespace ravinelo {
namespace {

using Keys = std::vector<KeyEvent>;

// Joins key sequences in order, so a table case can mix typed text with single editing keys.
Keys Join(std::initializer_list<Keys> parts) {
  Keys all;
  for (const Keys& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

Keys Type(std::string_view text) { return keys::Text(text); }
Keys Key(std::uint8_t scan_code) { return {keys::Special(scan_code)}; }
// Keeps the low five bits, which is how Ctrl turns a letter into a control code: 'R' is 0x52 and
// gives 0x12. It works for the signs after Z too: ']' is 0x5D and gives 0x1D.
Keys Ctrl(char letter) {
  return {KeyEvent{static_cast<std::uint8_t>(letter & 0x1F), 0}};
}
// A key known by its character alone, with 0 as the other value, for codes that the text helper or
// Ctrl do not express as plainly.
Keys Byte(std::uint8_t byte) { return {KeyEvent{byte, 0}}; }
Keys Repeat(const Keys& keys, int times) {
  Keys all;
  for (int k = 0; k < times; ++k)
    all.insert(all.end(), keys.begin(), keys.end());
  return all;
}

// These are sequences of one key, so they can be passed to Join as they are; the tests that press
// a single key take element 0.
const Keys kIns = Key(scan::kIns);
const Keys kHome = Key(scan::kHome);
const Keys kLeft = Key(scan::kLeft);

// The expected state after the last key. The defaults fit the common case, overwrite mode and no
// bell, so a table row names these only where they differ.
struct KeyCase {
  const char* name;
  Keys keys;
  std::string reply;
  std::size_t position;
  bool insert_mode = false;
  int bells = 0;
};

class ReplyKeyTest : public ::testing::TestWithParam<KeyCase> {};

// Presses the keys on an editor alone, without a console or screen, and compares the state only at
// the end; the bells are summed over the whole sequence.
TEST_P(ReplyKeyTest, EditsTheReply) {
  const KeyCase& c = GetParam();
  ReplyEditor editor;
  int bells = 0;
  for (const KeyEvent& key : c.keys) {
    const ReplyEditor::Effect effect = editor.Press(key);
    // None of the table's keys may end the reply. Enter and the break keys have tests of their own
    // below.
    ASSERT_EQ(effect.outcome, ReplyEditor::Outcome::kEditing);
    bells += effect.bell;
  }
  EXPECT_EQ(editor.reply(), c.reply);
  EXPECT_EQ(editor.position(), c.position);
  EXPECT_EQ(editor.insert_mode(), c.insert_mode);
  EXPECT_EQ(bells, c.bells);
}

// A reply of exactly the largest allowed length, the starting point for the cases at the limit.
const std::string k255(255, 'a');

// Positions count from 0 and may equal the length. In "ab 12.ef" the words start at 0, 3 and 6, so
// Ctrl+Left from the end gives 6, then 3. A tab at position 1 writes seven spaces up to 8, so
// overwriting "abcdefghij" leaves "ij". The limit applies to the whole tab: from 247 one space
// gives 248, but from 250 it would need 256 bytes, so nothing is written and the bell rings.
// Ctrl+J, Esc and the moves end insert mode, while Backspace, Del, Tab and keys that only ring
// keep it.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplyKeyTest,
    ::testing::Values(
        // Character keys: overwrite by default, insert after Ins or Ctrl+R.
        KeyCase{"TypeAppends", Type("abc"), "abc", 3},
        KeyCase{"TypeOverwrites", Join({Type("abc"), kHome, Type("X")}), "Xbc",
                1},
        KeyCase{"TypeInserts", Join({Type("abc"), kHome, kIns, Type("XY")}),
                "XYabc", 2, true},
        KeyCase{"CtrlRSwitchesInsert",
                Join({Type("abc"), kHome, Ctrl('R'), Type("X")}), "Xabc", 1,
                true},
        KeyCase{"InsTwiceIsOverwrite",
                Join({Type("abc"), kHome, kIns, kIns, Type("X")}), "Xbc", 1},
        KeyCase{"HighBytesAndControlLettersAreCharacters",
                Join({Byte(0x84), Byte(0xFF), Ctrl('A'), Ctrl('D'), Ctrl('O'),
                      Ctrl('P'), Ctrl('Q'), Ctrl('S'), Ctrl('V'), Ctrl('W'),
                      Ctrl('X'), Ctrl('Y'), Ctrl('Z'), Byte(0x7F)}),
                "\x84\xFF\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A\x7F", 14},
        KeyCase{"CaseIsKept", Type("aBcÄö"), std::string("aBcÄö"_cp437), 5},
        // Backspace and Del.
        KeyCase{"BackspaceRemovesBefore", Join({Type("abc"), kLeft, Ctrl('H')}),
                "ac", 1},
        KeyCase{"BackspaceAtStartRemovesFirst",
                Join({Type("abc"), kHome, Byte(0x08)}), "bc", 0},
        KeyCase{"BackspaceOnEmptyDoesNothing", Byte(0x08), "", 0},
        KeyCase{"DelRemovesAt", Join({Type("abc"), kHome, Key(scan::kDel)}),
                "bc", 0},
        KeyCase{"DelAtEndDoesNothing", Join({Type("abc"), Key(scan::kDel)}),
                "abc", 3},
        KeyCase{"BackspaceAndDelKeepInsert",
                Join({Type("abcd"), kLeft, kIns, Byte(0x08), Key(scan::kDel)}),
                "ab", 2, true},
        // Moves.
        KeyCase{"LeftMoves", Join({Type("abc"), kLeft, kLeft}), "abc", 1},
        KeyCase{"CtrlBracketMovesLeft", Join({Type("abc"), Ctrl(']')}), "abc",
                2},
        KeyCase{"LeftStopsAtStart", Join({Type("ab"), Repeat(kLeft, 4)}), "ab",
                0},
        KeyCase{"RightMoves", Join({Type("abc"), kHome, Key(scan::kRight)}),
                "abc", 1},
        KeyCase{"CtrlBackslashMovesRight",
                Join({Type("abc"), kHome, Ctrl('\\')}), "abc", 1},
        KeyCase{"RightAtEndAddsASpace",
                Join({Type("abc"), Key(scan::kRight), Key(scan::kRight)}),
                "abc  ", 5},
        KeyCase{"HomeAndCtrlK", Join({Type("abc"), Ctrl('K')}), "abc", 0},
        KeyCase{"EndAndCtrlN",
                Join({Type("abc"), kHome, Key(scan::kEnd), kHome, Ctrl('N')}),
                "abc", 3},
        // Words are runs of ASCII letters and digits.
        KeyCase{"CtrlLeftToWordStart",
                Join({Type("ab 12.ef"), Key(scan::kCtrlLeft)}), "ab 12.ef", 6},
        KeyCase{"CtrlLeftTwice",
                Join({Type("ab 12.ef"), Key(scan::kCtrlLeft), Ctrl('B')}),
                "ab 12.ef", 3},
        KeyCase{"CtrlLeftToStart",
                Join({Type("  ab"), Repeat(Key(scan::kCtrlLeft), 3)}), "  ab",
                0},
        KeyCase{"CtrlLeftFromInsideAWord",
                Join({Type("abc def"), kLeft, Key(scan::kCtrlLeft)}), "abc def",
                4},
        KeyCase{"CtrlRightToNextWord",
                Join({Type("ab 12.ef"), kHome, Key(scan::kCtrlRight)}),
                "ab 12.ef", 3},
        KeyCase{
            "CtrlRightTwice",
            Join({Type("ab 12.ef"), kHome, Key(scan::kCtrlRight), Ctrl('F')}),
            "ab 12.ef", 6},
        KeyCase{
            "CtrlRightToEnd",
            Join({Type("ab 12.ef!"), kHome, Repeat(Key(scan::kCtrlRight), 4)}),
            "ab 12.ef!", 9},
        KeyCase{"NonAsciiLettersSeparateWords",
                Join({Type("aäb"), kHome, Key(scan::kCtrlRight)}),
                std::string("aäb"_cp437), 2},
        // Removing.
        KeyCase{"CtrlEndRemovesToEnd",
                Join({Type("abcdef"), Repeat(kLeft, 3), Key(scan::kCtrlEnd)}),
                "abc", 3},
        KeyCase{"CtrlERemovesToEnd",
                Join({Type("abcdef"), Repeat(kLeft, 3), Ctrl('E')}), "abc", 3},
        KeyCase{"EscRemovesAll", Join({Type("abc"), kLeft, Byte(0x1B)}), "", 0},
        KeyCase{"CtrlURemovesAll", Join({Type("abc"), Ctrl('U')}), "", 0},
        // Tab: spaces up to the next multiple of 8 reply bytes.
        KeyCase{"TabOnEmpty", Byte(0x09), std::string(8, ' '), 8},
        KeyCase{"TabAfterThree", Join({Type("abc"), Ctrl('I')}),
                "abc" + std::string(5, ' '), 8},
        KeyCase{"TabAtAStop", Join({Type("abcdefgh"), Byte(0x09)}),
                "abcdefgh" + std::string(8, ' '), 16},
        KeyCase{
            "TabOverwrites",
            Join({Type("abcdefghij"), kHome, Key(scan::kRight), Byte(0x09)}),
            "a       ij", 8},
        KeyCase{"TabInsertsAndKeepsInsert",
                Join({Type("ab"), kHome, kIns, Byte(0x09)}), "        ab", 8,
                true},
        // Keys that end insert mode.
        KeyCase{"HomeEndsInsert", Join({Type("ab"), kIns, kHome}), "ab", 0},
        KeyCase{"EndEndsInsert", Join({Type("ab"), kIns, Key(scan::kEnd)}),
                "ab", 2},
        KeyCase{"LeftEndsInsert", Join({Type("ab"), kIns, kLeft}), "ab", 1},
        KeyCase{"RightEndsInsert",
                Join({Type("ab"), kHome, kIns, Key(scan::kRight)}), "ab", 1},
        KeyCase{"CtrlLeftEndsInsert",
                Join({Type("ab"), kIns, Key(scan::kCtrlLeft)}), "ab", 0},
        KeyCase{"CtrlRightEndsInsert",
                Join({Type("ab"), kHome, kIns, Key(scan::kCtrlRight)}), "ab",
                2},
        KeyCase{"CtrlEndEndsInsert",
                Join({Type("ab"), kIns, Key(scan::kCtrlEnd)}), "ab", 2},
        KeyCase{"EscEndsInsert", Join({Type("ab"), kIns, Byte(0x1B)}), "", 0},
        KeyCase{"CtrlJDoesNothingButEndInsert",
                Join({Type("ab"), kLeft, kIns, Ctrl('J')}), "ab", 1},
        // Keys without a meaning.
        KeyCase{"FunctionKeysAreSilent",
                Join({Type("ab"), Key(scan::kF1), Key(0x3C), Key(scan::kF10),
                      Key(scan::kF11), Key(scan::kF12)}),
                "ab", 2},
        KeyCase{
            "UnlistedKeysRingAndKeepInsert",
            Join({Type("ab"), kLeft, kIns, Key(scan::kUp), Key(scan::kDown),
                  Key(scan::kPgUp), Key(scan::kPgDn), Key(scan::kCtrlHome),
                  Key(scan::kCtrlPgUp), Key(scan::kCtrlPgDn), Key(scan::kTab),
                  Ctrl('G'), Ctrl('L'), Ctrl('T'), Byte(0x1E), Byte(0x1F),
                  Key(0x1E) /* Alt+A */, Key(scan::kAlt1)}),
            "ab", 1, true, 15},
        // The 255-byte limit.
        KeyCase{"The256thByteIsRefused", Type(k255 + "b"), k255, 255, false, 1},
        KeyCase{"OverwriteAtTheLimitIsAllowed",
                Join({Type(k255), kHome, Type("b")}), "b" + k255.substr(1), 1},
        KeyCase{"InsertAtTheLimitIsRefused",
                Join({Type(k255), kHome, kIns, Type("b")}), k255, 0, true, 1},
        KeyCase{"RightAtTheLimitIsRefused",
                Join({Type(k255), Key(scan::kRight)}), k255, 255, false, 1},
        // Right ends insert mode, but refused it changes nothing.
        KeyCase{"RefusedRightKeepsInsert",
                Join({Type(k255), kIns, Key(scan::kRight)}), k255, 255, true,
                1},
        KeyCase{"TabPastTheLimitIsRefused",
                Join({Type(std::string(250, 'a')), Byte(0x09)}),
                std::string(250, 'a'), 250, false, 1},
        KeyCase{"TabJustBelowTheLimitIsTaken",
                Join({Type(std::string(247, 'a')), Byte(0x09)}),
                std::string(247, 'a') + " ", 248}),
    [](const auto& info) { return std::string(info.param.name); });

// Enter takes the whole reply even with the position at its start, and it ends insert mode.
TEST(ReplyEditorTest, EnterEndsWhereverThePositionIs) {
  ReplyEditor editor;
  for (const KeyEvent& key : Join({Type("abc"), kHome, kIns})) {
    editor.Press(key);
  }
  EXPECT_EQ(editor.Press(keys::Enter()).outcome, ReplyEditor::Outcome::kEnter);
  EXPECT_EQ(editor.reply(), "abc");
  EXPECT_FALSE(editor.insert_mode());
  ReplyEditor ctrl_m;
  // The same character with another scan code must also end the reply, so Enter is recognised by
  // its character.
  EXPECT_EQ(ctrl_m.Press(KeyEvent{0x0D, 0x32}).outcome,
            ReplyEditor::Outcome::kEnter);
}

// Ctrl+C arrives as character 3 and Ctrl+Break as a key event of its own; both must give the same
// outcome.
TEST(ReplyEditorTest, CtrlCAndCtrlBreakEnd) {
  ReplyEditor editor;
  EXPECT_EQ(editor.Press(Ctrl('C')[0]).outcome, ReplyEditor::Outcome::kBreak);
  EXPECT_EQ(editor.Press(keys::Break()).outcome, ReplyEditor::Outcome::kBreak);
}

// The first changed byte tells a caller from where the shown reply is out of date; no value means
// that the text stayed the same, as after a move.
TEST(ReplyEditorTest, ReportsTheFirstChangedByte) {
  ReplyEditor editor;
  for (const KeyEvent& key : Type("abcdef")) editor.Press(key);
  editor.Press(kLeft[0]);
  editor.Press(kLeft[0]);
  // Two moves left from position 6 give 4, so Backspace removes the "d" at index 3 and leaves
  // "abcef" with the position at 3.
  EXPECT_EQ(editor.Press(keys::Char(0x08)).changed_from, 3u);
  EXPECT_EQ(editor.Press(kLeft[0]).changed_from, std::nullopt);
  // The move before this went to position 2, where the "x" overwrites the "c".
  EXPECT_EQ(editor.Press(keys::Char('x')).changed_from, 2u);
  EXPECT_EQ(editor.Press(Byte(0x1B)[0]).changed_from, 0u);
  // The reply is already empty, so a second Esc has nothing to change.
  EXPECT_EQ(editor.Press(Byte(0x1B)[0]).changed_from, std::nullopt);
}

// How the console shows the reply while it is edited.
using ReplyScreenTest = ConsoleTest;

// A shorter reply leaves old characters on the screen unless the console blanks them. Snapshot n
// shows the screen after n keys: 6 is the typed text, 8 follows Home and Del, and 11 follows End
// and two Backspaces.
TEST_F(ReplyScreenTest, RemovingBlanksTheCellsNoLongerCovered) {
  host.Add(Join({Type("abcdef"), kHome, Key(scan::kDel)}));
  host.Add(Join({Key(scan::kEnd), Byte(0x08), Byte(0x08)}));
  host.Add(keys::Enter());
  console.AskText("");
  const auto& waits = host.snapshots();
  EXPECT_EQ(waits[6].Row(1), "? abcdef");
  EXPECT_EQ(waits[8].Row(1), "? bcdef");
  EXPECT_EQ(waits[11].Row(1), "? bcd");
  // With the mark in columns 1 and 2, the "f" was in column 8. The cell is read directly to show
  // that it now holds a blank.
  EXPECT_EQ(pc.screen.At(1, 8).byte, ' ');
}

// The "c" goes in before the "d", so the "d" has to be drawn again one column further right. The
// position is then 3, and with the reply starting in column 3 the cursor is in column 6.
TEST_F(ReplyScreenTest, InsertingRedrawsTheRest) {
  host.Add(Join({Type("abd"), kLeft, kIns, Type("c")}));
  host.Add(keys::Enter());
  EXPECT_EQ(console.AskText(""), "abcd");
  EXPECT_EQ(host.last().Row(1), "? abcd");
  EXPECT_EQ(host.last().screen.cursor_column(), 6);
}

// Row 1 holds 78 of the 90 bytes after the mark and row 2 the other 12. Snapshot 90 is the last
// one before Esc. Afterwards only the mark may remain, with the cursor back in column 3, where the
// reply starts.
TEST_F(ReplyScreenTest, ClearingAWrappedReplyBlanksBothRows) {
  host.Add(Type(std::string(90, 'w')));
  host.Add(Byte(0x1B));
  host.Add(keys::Enter());
  console.AskText("");
  EXPECT_EQ(host.snapshots()[90].Row(1), "? " + std::string(78, 'w'));
  EXPECT_EQ(host.snapshots()[90].Row(2), std::string(12, 'w'));
  EXPECT_EQ(host.last().Row(1), "?");
  EXPECT_EQ(host.last().Row(2), "");
  EXPECT_EQ(host.last().screen.cursor_column(), 3);
}

// When a reply scrolls the screen, the row it starts on moves up too. The console has to follow
// that, or later moves and redraws would go to the wrong row.
TEST_F(ReplyScreenTest, AReplyGrowingPastRow24ScrollsAndStaysInPlace) {
  NumberRows();
  pc.screen.SetCursor(24, 1);
  // Clears the label on row 24, so that the row shows nothing but the mark and the reply.
  for (int column = 1; column <= kScreenColumns; ++column) {
    pc.screen.Put(24, column, Cell{});
  }
  // 78 bytes fit on row 24 after the mark. The 79th wraps and scrolls, so the reply now starts on
  // row 23 and its last seven bytes are on row 24.
  host.Add(Type(std::string(85, 'w')));
  host.Add(kHome);
  host.Add(Type("X"));
  host.Add(keys::Enter());
  EXPECT_EQ(console.AskText(""), "X" + std::string(84, 'w'));
  // Taken after 85 typed bytes and Home, 86 keys in all. Home must go to row 23, the reply's new
  // first row, and not to row 24 where it began.
  const Snapshot& home = host.snapshots()[86];
  EXPECT_EQ(home.screen.cursor_row(), 23);
  EXPECT_EQ(home.screen.cursor_column(), 3);
  // One scroll, for the reply's second row; Enter on the reply's first row
  // makes the line end from there, without another.
  EXPECT_EQ(Row(1), "row 2");
  // The "X" overwrites the first byte in place, so 77 of the old bytes follow it on this row.
  EXPECT_EQ(Row(23), "? X" + std::string(77, 'w'));
  EXPECT_EQ(Row(24), std::string(7, 'w'));
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(Row(25), "row 25");
}

// Links the editor's bell result to the host's bell. Up and Ctrl+G ring, while F1 is ignored
// without a sound, so three keys give two bells.
TEST_F(ReplyScreenTest, BellKeysSoundTheBell) {
  host.Add(Join({Key(scan::kUp), Ctrl('G'), Key(scan::kF1)}));
  host.Add(keys::Enter());
  console.AskText("");
  EXPECT_EQ(host.bells(), 2);
}

}  // namespace
}  // namespace ravinelo

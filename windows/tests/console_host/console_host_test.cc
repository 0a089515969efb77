// The console host in a real console: wine's, on a pseudo-terminal. What it
// draws is read back from the console's active screen buffer, and keys are
// written into the console's input as the keyboard would put them there.
#include "hosts/windows_console/console_host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "sys/signals.h"

namespace ravinelo {
namespace {

using std::chrono::milliseconds;

HANDLE Open(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

// The console as the person sees it: the active screen buffer and the input.
class ConsoleHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_ = Open(L"CONIN$");
    ASSERT_NE(input_, INVALID_HANDLE_VALUE) << "no console to test in";
    FlushConsoleInputBuffer(input_);
  }
  void TearDown() override { CloseHandle(input_); }

  // The cells of row `row` (from 0) of the active screen buffer.
  static std::vector<CHAR_INFO> ShownRow(int row) {
    const HANDLE shown = Open(L"CONOUT$");
    std::vector<CHAR_INFO> cells(kScreenColumns);
    const auto y = static_cast<SHORT>(row);
    SMALL_RECT area{0, y, kScreenColumns - 1, y};
    EXPECT_TRUE(ReadConsoleOutputW(
        shown, cells.data(), COORD{kScreenColumns, 1}, COORD{0, 0}, &area));
    CloseHandle(shown);
    return cells;
  }

  static std::wstring ShownText(int row, int from, int count) {
    std::wstring text;
    for (const CHAR_INFO& cell : ShownRow(row)) text += cell.Char.UnicodeChar;
    return text.substr(from, count);
  }

  void Type(std::vector<KEY_EVENT_RECORD> keys) {
    std::vector<INPUT_RECORD> records;
    for (const KEY_EVENT_RECORD& key : keys) {
      INPUT_RECORD record{};
      record.EventType = KEY_EVENT;
      record.Event.KeyEvent = key;
      records.push_back(record);
    }
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(
        input_, records.data(), static_cast<DWORD>(records.size()), &written));
  }

  static KEY_EVENT_RECORD Key(WORD vk, wchar_t unit, DWORD state = 0,
                              bool down = true) {
    KEY_EVENT_RECORD key{};
    key.bKeyDown = down;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = vk;
    key.uChar.UnicodeChar = unit;
    key.dwControlKeyState = state;
    return key;
  }

  static std::vector<KeyEvent> Drain(Pc& pc) {
    std::vector<KeyEvent> keys;
    while (auto key = pc.keys.Pop()) keys.push_back(*key);
    return keys;
  }

  HANDLE input_ = INVALID_HANDLE_VALUE;
};

TEST_F(ConsoleHostTest, TextCellsAndCursorAreThePcs) {
  ConsoleHost host;
  Pc pc;
  pc.screen.Put(1, 1, Cell{0xC9, 0x1F});  // box corner, white on blue
  pc.screen.Put(1, 2, Cell{0xCD, 0x1F});
  pc.screen.Put(2, 5, Cell{0x84, 0x4E});  // a with diaeresis, yellow on red
  pc.screen.Put(2, 6, Cell{0x94, 0x07});  // o with diaeresis
  pc.screen.SetCursor(2, 7);
  pc.screen.set_cursor_shape(CursorShape::kLowerHalf);
  host.Present(pc);

  std::vector<CHAR_INFO> row = ShownRow(0);
  EXPECT_EQ(row[0].Char.UnicodeChar, 0x2554);
  EXPECT_EQ(row[1].Char.UnicodeChar, 0x2550);
  EXPECT_EQ(row[0].Attributes, 0x1F);
  EXPECT_EQ(ShownText(1, 4, 2), L"\u00e4\u00f6");
  EXPECT_EQ(ShownRow(1)[4].Attributes, 0x4E);

  const HANDLE shown = Open(L"CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(shown, &info));
  EXPECT_EQ(info.dwCursorPosition.X, 6);
  EXPECT_EQ(info.dwCursorPosition.Y, 1);
  EXPECT_EQ(info.dwSize.X, kScreenColumns);
  EXPECT_EQ(info.dwSize.Y, kScreenRows);
  CONSOLE_CURSOR_INFO cursor{};
  ASSERT_TRUE(GetConsoleCursorInfo(shown, &cursor));
  EXPECT_TRUE(cursor.bVisible);
  EXPECT_EQ(cursor.dwSize, 50u);

  // Only a changed row is written again; the others stay as drawn.
  pc.screen.Put(2, 5, Cell{'x', 0x07});
  pc.screen.set_cursor_shape(CursorShape::kHidden);
  host.Present(pc);
  EXPECT_EQ(ShownText(1, 4, 2), L"x\u00f6");
  ASSERT_TRUE(GetConsoleCursorInfo(shown, &cursor));
  EXPECT_FALSE(cursor.bVisible);
  CloseHandle(shown);
}

TEST_F(ConsoleHostTest, PictureModeShowsHalfBlocksAndModeNineBlack) {
  // Without 24-bit colour, as in a console that takes no VT sequences.
  ConsoleHost host(false);
  Pc pc;
  pc.display.current.mode = 13;
  pc.colours.SetRegister(1, Rgb6{63, 63, 63});
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) pc.frame_buffer[y * kPictureWidth + x] = 1;
  }
  host.Present(pc);
  std::vector<CHAR_INFO> row = ShownRow(0);
  EXPECT_EQ(row[0].Char.UnicodeChar, 0x2580);
  EXPECT_EQ(row[0].Attributes & 0x0F, 15);  // white over black
  EXPECT_EQ(row[0].Attributes >> 4, 0);

  pc.display.current.mode = 9;
  host.Present(pc);
  EXPECT_EQ(ShownRow(0)[0].Char.UnicodeChar, L' ');
  EXPECT_EQ(ShownRow(0)[0].Attributes, 0);
}

TEST_F(ConsoleHostTest, KeysComeAsPcKeyEventsCtrlCIncluded) {
  ConsoleHost host;
  Pc pc;
  Type({Key(VK_F1, 0), Key(VK_F1, 0, 0, false), Key('A', 0xE4),
        Key(VK_SHIFT, 0, SHIFT_PRESSED), Key('C', 3, LEFT_CTRL_PRESSED),
        Key(VK_RETURN, L'\r')});
  // A loaded machine's console may take its time to pass the keys on.
  std::vector<KeyEvent> keys;
  for (int tries = 0; tries < 10 && keys.size() < 4; ++tries) {
    host.WaitInput(pc, milliseconds(1000));
    for (const KeyEvent& key : Drain(pc)) keys.push_back(key);
  }
  const std::vector<KeyEvent> expected = {
      {0, 0x3B}, {0x84, 0}, {0x03, 0x2E}, {0x0D, 0x1C}};
  EXPECT_EQ(keys, expected);
}

// A new size of the window or buffer draws everything again: what the
// console lost (here a cell written over behind the host's back) comes back.
TEST_F(ConsoleHostTest, ANewSizeDrawsEverythingAgain) {
  ConsoleHost host;
  Pc pc;
  pc.screen.Put(5, 10, Cell{'R', 0x1E});
  host.Present(pc);
  const HANDLE shown = Open(L"CONOUT$");
  DWORD written = 0;
  ASSERT_TRUE(
      WriteConsoleOutputCharacterW(shown, L"?", 1, COORD{9, 4}, &written));
  ASSERT_EQ(ShownText(4, 9, 1), L"?");
  INPUT_RECORD resize{};
  resize.EventType = WINDOW_BUFFER_SIZE_EVENT;
  resize.Event.WindowBufferSizeEvent.dwSize = COORD{100, 40};
  ASSERT_TRUE(WriteConsoleInputW(input_, &resize, 1, &written));
  Type({Key('A', L'a')});
  std::vector<KeyEvent> keys;
  for (int tries = 0; tries < 10 && keys.empty(); ++tries) {
    host.WaitInput(pc, milliseconds(1000));
    keys = Drain(pc);
  }
  ASSERT_EQ(keys.size(), 1u);
  host.Present(pc);
  EXPECT_EQ(ShownText(4, 9, 1), L"R");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(shown, &info));
  EXPECT_EQ(info.dwSize.X, kScreenColumns);
  EXPECT_EQ(info.dwSize.Y, kScreenRows);
  CloseHandle(shown);
}

TEST_F(ConsoleHostTest, WaitEndsAtItsTimeWithoutKeys) {
  ConsoleHost host;
  Pc pc;
  const auto start = host.Now();
  host.WaitInput(pc, milliseconds(150));
  const auto waited = host.Now() - start;
  EXPECT_TRUE(pc.keys.Empty());
  EXPECT_GE(waited, milliseconds(140));
  EXPECT_LT(waited, milliseconds(2000));
  // A poll never waits.
  const auto poll_start = host.Now();
  host.WaitInput(pc, milliseconds(0));
  EXPECT_LT(host.Now() - poll_start, milliseconds(100));
}

TEST_F(ConsoleHostTest, AnEndAskedForStopsTheWaitsAndTheDrawing) {
  ConsoleHost host;
  Pc pc;
  pc.screen.Put(1, 1, Cell{'a', 0x07});
  host.Present(pc);
  NoteEnd(1);  // the console's close
  pc.screen.Put(1, 1, Cell{'b', 0x07});
  host.Present(pc);
  EXPECT_EQ(ShownText(0, 0, 1), L"a");
  try {
    host.WaitInput(pc, std::nullopt);
    ADD_FAILURE() << "the wait went on";
  } catch (const SignalStop& stop) {
    EXPECT_EQ(stop.signal_number, 1);
  }
  EXPECT_THROW(host.Sleep(milliseconds(10000)), SignalStop);
}

TEST_F(ConsoleHostTest, RestoreGivesBackTheBufferAndTheInputMode) {
  const HANDLE found = Open(L"CONOUT$");
  DWORD written = 0;
  ASSERT_TRUE(
      WriteConsoleOutputCharacterW(found, L"found", 5, COORD{0, 0}, &written));
  DWORD found_mode = 0;
  ASSERT_TRUE(GetConsoleMode(input_, &found_mode));
  {
    ConsoleHost host;
    Pc pc;
    pc.screen.Put(1, 1, Cell{'P', 0x07});
    host.Present(pc);
    EXPECT_EQ(ShownText(0, 0, 1), L"P");
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(input_, &mode));
    EXPECT_EQ(mode & ENABLE_PROCESSED_INPUT, 0u);
    host.Restore();
  }
  EXPECT_EQ(ShownText(0, 0, 5), L"found");
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(input_, &mode));
  EXPECT_EQ(mode, found_mode);
  CloseHandle(found);
}

// Wine's console counts the bytes of VT sequences as columns, so the 24-bit
// picture's cells are not read back here (its bytes are tested on their
// own); what is seen is the console's output mode.
TEST_F(ConsoleHostTest, TrueColourAsksForVtAndGivesTheModeBack) {
  DWORD fresh_mode = 0;
  {
    // The mode of a new screen buffer, as the host's own starts.
    const HANDLE fresh = CreateConsoleScreenBuffer(
        GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(fresh, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(GetConsoleMode(fresh, &fresh_mode));
    CloseHandle(fresh);
  }
  ASSERT_EQ(fresh_mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u);
  for (const bool true_colour : {true, false}) {
    SCOPED_TRACE(true_colour);
    ConsoleHost host(true_colour);
    const HANDLE own = Open(L"CONOUT$");  // the host's buffer, active now
    Pc pc;
    pc.display.current.mode = 13;
    pc.colours.SetRegister(1, Rgb6{63, 63, 63});
    pc.frame_buffer[0] = 1;
    host.Present(pc);
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(own, &mode));
    EXPECT_EQ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0, true_colour);
    EXPECT_EQ((mode & ENABLE_WRAP_AT_EOL_OUTPUT) == 0, true_colour);
    host.Restore();
    ASSERT_TRUE(GetConsoleMode(own, &mode));
    EXPECT_EQ(mode, fresh_mode);
    CloseHandle(own);
  }
}

// Windows Terminal's answers to the start-up queries, as the console gives
// them with VT input: characters of no key.
std::vector<KEY_EVENT_RECORD> AnswerKeys(std::string_view text) {
  std::vector<KEY_EVENT_RECORD> keys;
  for (const char c : text) {
    KEY_EVENT_RECORD key{};
    key.bKeyDown = TRUE;
    key.wRepeatCount = 1;
    key.uChar.UnicodeChar = static_cast<unsigned char>(c);
    keys.push_back(key);
  }
  return keys;
}

// The queries' answers come as VT input: while they are read the input
// takes VT sequences, and once the device attributes are in it is back to
// key records, with the keys typed meanwhile kept: the one typed as a key
// and the one that came as VT text, in that order. Then the picture is a
// sixel image for Windows Terminal's 10 x 20 cells, whose bytes wine's
// console shows as text.
TEST_F(ConsoleHostTest, AnswersReadAsVtInputChooseSixel) {
  ConsoleHost host;
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(input_, &mode));
  ASSERT_NE(mode & ENABLE_VIRTUAL_TERMINAL_INPUT, 0u);
  std::vector<KEY_EVENT_RECORD> keys =
      AnswerKeys("\x1b[6;20;10tx\x1b[?61;4;6;7;14;21;22;23;24;28;32;42c");
  keys.insert(keys.begin() + 2, Key('Y', L'y'));
  Type(keys);
  Pc pc;
  // A poll reads a block of records at most.
  for (int poll = 0; poll < 4; ++poll) host.WaitInput(pc, milliseconds(0));
  ASSERT_TRUE(GetConsoleMode(input_, &mode));
  EXPECT_EQ(mode & ENABLE_VIRTUAL_TERMINAL_INPUT, 0u);
  // Wine's console adds a Ctrl+@ of its own after VT input written into it.
  std::vector<KeyEvent> typed = Drain(pc);
  std::erase(typed, KeyEvent{0, 0x03});
  EXPECT_EQ(typed, (std::vector<KeyEvent>{{'y', 0x15}, {'x', 0x2D}}));

  pc.display.current.mode = 13;
  pc.colours.SetRegister(1, Rgb6{63, 63, 63});
  pc.frame_buffer[0] = 1;
  host.Present(pc);
  std::wstring shown;
  for (int row = 0; row < kScreenRows; ++row) shown += ShownText(row, 0, 80);
  // A band of 533 black pixels: the image's width.
  EXPECT_NE(shown.find(L"#0!533~"), std::wstring::npos);
}

// A console that does not answer: the reading ends at its time, which is
// no end of a longer wait for keys, and the input is back to key records.
TEST_F(ConsoleHostTest, NoAnswerEndsTheReadingAtItsTime) {
  ConsoleHost host;
  Pc pc;
  const auto start = std::chrono::steady_clock::now();
  host.WaitInput(pc, milliseconds(800));
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(800));
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(input_, &mode));
  EXPECT_EQ(mode & ENABLE_VIRTUAL_TERMINAL_INPUT, 0u);
  Type({Key(VK_UP, 0)});
  host.WaitInput(pc, milliseconds(0));
  EXPECT_EQ(Drain(pc), (std::vector<KeyEvent>{{0, 0x48}}));
}

}  // namespace
}  // namespace ravinelo

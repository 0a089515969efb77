#include "hosts/windows_console/console_host.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>

#include "hosts/vt/terminal_answers.h"
#include "hosts/windows_console/console_keys.h"
#include "pc/picture.h"
#include "pc/utf8.h"
#include "sys/messages.h"
#include "sys/signals.h"
#include "sys/win32/handles.h"
#include "sys/win32/signal_event.h"

namespace ravinelo {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Input records read at once, and the keys the program may hold before no
// more are read: a huge paste waits in the console, not in memory.
constexpr DWORD kReadBlock = 64;
constexpr std::size_t kKeysInHand = 256;

// The cursor's height in per cent of a cell, by the PC's shapes.
constexpr DWORD kUnderlineCursorSize = 15;
constexpr DWORD kLowerHalfCursorSize = 50;

// How long the answers to the start-up queries are read beside the
// drawing: the console answers the device attributes itself at once,
// Windows Terminal within milliseconds. And the most bytes read as answers.
constexpr milliseconds kAnswerWait{500};
constexpr std::size_t kMaxAnswerBytes = 4096;

constexpr SHORT kColumns = kScreenColumns;
constexpr SHORT kRows = kScreenRows;

// The console's colours, or the PC's own where the console cannot tell.
ConsoleColours ColoursOf(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  ConsoleColours colours = {
      RGB(0, 0, 0),      RGB(0, 0, 128),     RGB(0, 128, 0),
      RGB(0, 128, 128),  RGB(128, 0, 0),     RGB(128, 0, 128),
      RGB(128, 128, 0),  RGB(192, 192, 192), RGB(128, 128, 128),
      RGB(0, 0, 255),    RGB(0, 255, 0),     RGB(0, 255, 255),
      RGB(255, 0, 0),    RGB(255, 0, 255),   RGB(255, 255, 0),
      RGB(255, 255, 255)};
  // A table of one colour (as wine's console gives) tells nothing.
  if (GetConsoleScreenBufferInfoEx(output, &info) &&
      std::any_of(std::begin(info.ColorTable), std::end(info.ColorTable),
                  [&](COLORREF c) { return c != info.ColorTable[0]; })) {
    std::copy(std::begin(info.ColorTable), std::end(info.ColorTable),
              colours.begin());
  }
  return colours;
}

HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

ConsoleHost::ConsoleHost(bool true_colour) {
  input_ = OpenConsole(L"CONIN$");
  found_output_ = OpenConsole(L"CONOUT$");
  if (input_ == INVALID_HANDLE_VALUE || found_output_ == INVALID_HANDLE_VALUE ||
      !GetConsoleMode(input_, &found_input_mode_)) {
    if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
    if (found_output_ != INVALID_HANDLE_VALUE) CloseHandle(found_output_);
    throw std::runtime_error(Message("ravinelo: no console to run in"));
  }
  output_ = CreateConsoleScreenBuffer(
      GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (output_ == INVALID_HANDLE_VALUE) {
    CloseHandle(input_);
    CloseHandle(found_output_);
    throw std::runtime_error(
        Message("ravinelo: cannot make a console screen buffer"));
  }
  InstallSignalHandlers();
  // Keys as records: no line editing, no echo, Ctrl+C as a key, no mouse
  // selection (quick edit) in the way; the window's size changes as events.
  records_mode_ = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
  SetConsoleMode(input_, records_mode_);
  found_output_code_page_ = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  SizeBuffer();
  // VT sequences where the console takes them; the picture's rows are
  // placed by the cursor, so a row's last cell must not wrap.
  if (true_colour && GetConsoleMode(output_, &found_output_mode_)) {
    vt_ = SetConsoleMode(output_,
                         (found_output_mode_ &
                          ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT)) |
                             ENABLE_PROCESSED_OUTPUT |
                             ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }
  SetConsoleActiveScreenBuffer(output_);
  colours_ = ColoursOf(output_);
  // The console is asked only where its input can give the answers.
  if (vt_ &&
      SetConsoleMode(input_, records_mode_ | ENABLE_VIRTUAL_TERMINAL_INPUT)) {
    reading_answers_ = true;
    answers_until_ = Now() + kAnswerWait;
    if (!WriteVt(TerminalQueries(QueryTarget::kWindowsConsole, true))) {
      TakeAnswers(true);
    }
  }
}

ConsoleHost::~ConsoleHost() {
  Restore();
  CloseHandle(output_);
  CloseHandle(found_output_);
  CloseHandle(input_);
}

void ConsoleHost::SizeBuffer() {
  // The window first, where the buffer would be smaller than it, then the
  // buffer of the PC's size.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output_, &info)) {
    SMALL_RECT window = info.srWindow;
    window.Right = std::min<SHORT>(window.Right, window.Left + kColumns - 1);
    window.Bottom = std::min<SHORT>(window.Bottom, window.Top + kRows - 1);
    SetConsoleWindowInfo(output_, TRUE, &window);
  }
  SetConsoleScreenBufferSize(output_, COORD{kColumns, kRows});
  const SMALL_RECT whole{0, 0, kColumns - 1, kRows - 1};
  SetConsoleWindowInfo(output_, TRUE, &whole);
}

// ---- Output ---------------------------------------------------------------

void ConsoleHost::Present(const Pc& pc) {
  // Once an end is asked for nothing more is drawn: the console is about
  // to be given back.
  if (restored_ || EndRequested() != 0) return;
  const Shown want =
      pc.display.current.mode == 0 ? Shown::kText : Shown::kPicture;
  if (want != shown_ || redraw_all_) {
    // A sixel image lies over the cells until it is erased.
    if (sixel_shown_) WriteVt("\x1b[2J");
    sixel_shown_ = false;
    picture_cells_.clear();
    vt_pixels_.clear();
    drawn_changes_.fill(0);
    shown_ = Shown::kNothing;
  }
  // Answers that have come since the last picture show in this one.
  if (want == Shown::kPicture && reading_answers_) ReadInput(pc);
  if (want == Shown::kText) {
    DrawText(pc);
  } else {
    DrawPicture(pc);
  }
  shown_ = want;
  redraw_all_ = false;
  ShowCursor(pc);
  if (bell_pending_) {
    DWORD written = 0;
    WriteConsoleW(output_, L"\a", 1, &written, nullptr);
    bell_pending_ = false;
  }
}

void ConsoleHost::DrawText(const Pc& pc) {
  std::array<CHAR_INFO, kScreenColumns> cells{};
  for (int row = 1; row <= kScreenRows; ++row) {
    if (shown_ == Shown::kText &&
        pc.screen.changes(row) == drawn_changes_[row - 1]) {
      continue;
    }
    drawn_changes_[row - 1] = pc.screen.changes(row);
    TextRowCells(pc.screen, row, cells);
    const auto y = static_cast<SHORT>(row - 1);
    SMALL_RECT area{0, y, kColumns - 1, y};
    WriteConsoleOutputW(output_, cells.data(), COORD{kColumns, 1}, COORD{0, 0},
                        &area);
  }
}

bool ConsoleHost::DrawVtPicture(const Pc& pc) {
  // Laid out again when the pixels change; a pass of the fade changes the
  // colour registers alone.
  const auto pixels = std::span(pc.frame_buffer).first(kPicturePixels);
  if (!vt_picture_.laid() || vt_pixels_.size() != pixels.size() ||
      !std::equal(pixels.begin(), pixels.end(), vt_pixels_.begin())) {
    if (sixel_) {
      vt_picture_.LaySixels(pc, kScreenColumns, kScreenRows, cell_width_,
                            cell_height_);
    } else {
      vt_picture_.Lay(pc, kScreenColumns, kScreenRows);
    }
    vt_pixels_.assign(pixels.begin(), pixels.end());
  }
  const std::string bytes = vt_picture_.Frame(pc.colours);
  if (!WriteVt(bytes)) {
    // The rows are drawn again, whole, in half blocks.
    SetConsoleMode(output_, found_output_mode_);
    vt_ = false;
    vt_pixels_.clear();
    return false;
  }
  if (vt_picture_.sixels() && !bytes.empty()) sixel_shown_ = true;
  return true;
}

bool ConsoleHost::WriteVt(std::string_view bytes) {
  return WriteToHandle(output_, bytes);
}

void ConsoleHost::DrawPicture(const Pc& pc) {
  if (pc.display.current.mode == 13 && vt_ && DrawVtPicture(pc)) {
    picture_cells_.clear();
    return;
  }
  vt_pixels_.clear();  // the cells below cover what VT drew
  std::vector<CHAR_INFO> cells(kScreenColumns * kScreenRows);
  if (pc.display.current.mode == 13) {
    PictureCells(pc, colours_,
                 std::span<CHAR_INFO, kScreenColumns * kScreenRows>(cells));
  } else {
    for (CHAR_INFO& cell : cells) {
      cell.Char.UnicodeChar = L' ';
      cell.Attributes = 0;
    }
  }
  const bool same =
      picture_cells_.size() == cells.size() &&
      std::equal(cells.begin(), cells.end(), picture_cells_.begin(),
                 [](const CHAR_INFO& a, const CHAR_INFO& b) {
                   return a.Char.UnicodeChar == b.Char.UnicodeChar &&
                          a.Attributes == b.Attributes;
                 });
  if (same) return;
  SMALL_RECT area{0, 0, kColumns - 1, kRows - 1};
  WriteConsoleOutputW(output_, cells.data(), COORD{kColumns, kRows},
                      COORD{0, 0}, &area);
  picture_cells_ = std::move(cells);
}

void ConsoleHost::ShowCursor(const Pc& pc) {
  const CursorShape shape =
      shown_ == Shown::kText ? pc.screen.cursor_shape() : CursorShape::kHidden;
  const bool shown = shape != CursorShape::kHidden;
  if (shown) {
    const int text_columns = std::min(pc.screen.columns(), kScreenColumns);
    const COORD place{
        static_cast<SHORT>(
            std::clamp(pc.screen.cursor_column(), 1, text_columns) - 1),
        static_cast<SHORT>(std::clamp(pc.screen.cursor_row(), 1, kScreenRows) -
                           1)};
    if (place.X != cursor_place_.X || place.Y != cursor_place_.Y) {
      SetConsoleCursorPosition(output_, place);
      cursor_place_ = place;
    }
  }
  if (shown != cursor_shown_ || (shown && shape != cursor_shape_)) {
    CONSOLE_CURSOR_INFO info{};
    info.bVisible = shown;
    info.dwSize = shape == CursorShape::kLowerHalf ? kLowerHalfCursorSize
                                                   : kUnderlineCursorSize;
    SetConsoleCursorInfo(output_, &info);
    cursor_shown_ = shown;
    cursor_shape_ = shape;
  }
}

void ConsoleHost::Bell() {
  // Bells in a row sound once, when the display is next shown.
  if (restored_) {
    MessageBeep(MB_OK);
  } else {
    bell_pending_ = true;
  }
}

void ConsoleHost::WriteStdout(std::string_view bytes) {
  WriteToHandle(GetStdHandle(STD_OUTPUT_HANDLE), bytes);
}

bool ConsoleHost::StdinIsConsole() const { return IsConsole(STD_INPUT_HANDLE); }

bool ConsoleHost::StdoutIsConsole() const {
  return IsConsole(STD_OUTPUT_HANDLE);
}

void ConsoleHost::Restore() {
  if (restored_) return;
  restored_ = true;
  reading_answers_ = false;
  if (sixel_shown_) WriteVt("\x1b[2J");
  if (vt_) SetConsoleMode(output_, found_output_mode_);
  SetConsoleActiveScreenBuffer(found_output_);
  SetConsoleMode(input_, found_input_mode_);
  if (found_output_code_page_ != 0) SetConsoleOutputCP(found_output_code_page_);
  RemoveSignalHandlers();
}

// ---- Input ----------------------------------------------------------------

void ConsoleHost::TakeSignals() {
  const NotedSignals noted = TakeNotedSignals();
  for (int n = 0; n < noted.breaks; ++n) {
    pending_keys_.push_back(KeyEvent{0, 0, true});
  }
  if (const int end = EndRequested(); end != 0) throw SignalStop{end};
}

void ConsoleHost::ReadInput(const Pc& pc) {
  if (restored_) return;
  if (reading_answers_ && Now() >= answers_until_) TakeAnswers(true);
  if (pc.keys.Size() + pending_keys_.size() >= kKeysInHand) return;
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0) return;
  INPUT_RECORD records[kReadBlock];
  DWORD read = 0;
  if (!ReadConsoleInputW(input_, records, kReadBlock, &read)) return;
  for (DWORD k = 0; k < read; ++k) {
    const INPUT_RECORD& record = records[k];
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      redraw_all_ = true;
      continue;
    }
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    // While the answers are read, VT input comes as characters of no key.
    if (reading_answers_ && key.wVirtualKeyCode == 0 &&
        key.uChar.UnicodeChar != 0) {
      if (key.bKeyDown && answer_bytes_.size() < kMaxAnswerBytes) {
        AppendUtf8(key.uChar.UnicodeChar, answer_bytes_);
      }
      continue;
    }
    std::optional<char32_t> unshifted;
    if (const UINT c = MapVirtualKeyW(key.wVirtualKeyCode, MAPVK_VK_TO_CHAR);
        c != 0 && (c & 0x80000000u) == 0) {
      unshifted = static_cast<char32_t>(c);
    }
    if (const auto event = TranslateKeyRecord(key, unshifted)) {
      // A held key's repeats come as one record; they count as the keys
      // they are, up to what the program may hold.
      const std::size_t repeats =
          std::clamp<std::size_t>(key.wRepeatCount, 1, kKeysInHand);
      for (std::size_t n = 0; n < repeats; ++n) pending_keys_.push_back(*event);
    }
  }
  if (reading_answers_) TakeAnswers(false);
  if (redraw_all_) SizeBuffer();
}

void ConsoleHost::TakeAnswers(bool time_up) {
  const AnswerScan scan = ScanTerminalAnswers(answer_bytes_);
  if (!time_up && !scan.answers.answered &&
      answer_bytes_.size() < kMaxAnswerBytes) {
    return;
  }
  reading_answers_ = false;
  if (!restored_) SetConsoleMode(input_, records_mode_);
  answer_bytes_ = std::string();
  const TerminalAnswers& answers = scan.answers;
  // The cell size: a cell's own, else the text area's shared by its cells.
  if (answers.cell_width > 0 && answers.cell_height > 0) {
    cell_width_ = answers.cell_width;
    cell_height_ = answers.cell_height;
  } else if (answers.area_width >= kColumns && answers.area_height >= kRows) {
    cell_width_ = answers.area_width / kColumns;
    cell_height_ = answers.area_height / kRows;
  }
  sixel_ = answers.sixel && !TooFewSixelRegisters(answers);
  if (sixel_) vt_pixels_.clear();  // laid out again, in sixel
  const std::vector<KeyEvent> typed = KeysOfText(scan.keys);
  pending_keys_.insert(pending_keys_.end(), typed.begin(), typed.end());
}

std::optional<milliseconds> ConsoleHost::AnswerTimeLeft() const {
  if (!reading_answers_) return std::nullopt;
  return std::max(milliseconds{0},
                  std::chrono::ceil<milliseconds>(answers_until_ - Now()));
}

bool ConsoleHost::Wait(bool with_input, std::optional<milliseconds> timeout) {
  const HANDLE handles[2] = {SignalEvent(), input_};
  const DWORD wait_ms =
      timeout
          ? static_cast<DWORD>(std::max<milliseconds::rep>(
                std::min<milliseconds::rep>(timeout->count(), 0x7FFFFFFF), 0))
          : INFINITE;
  const DWORD result =
      WaitForMultipleObjects(with_input ? 2 : 1, handles, FALSE, wait_ms);
  if (result == WAIT_OBJECT_0) ResetSignalEvent();
  return result == WAIT_OBJECT_0 || result == WAIT_OBJECT_0 + 1;
}

void ConsoleHost::WaitInput(Pc& pc, std::optional<milliseconds> timeout) {
  const bool poll_only = timeout && timeout->count() == 0;
  TakeSignals();
  ReadInput(pc);
  if (pc.keys.TakeAll(pending_keys_) || poll_only) return;
  const auto deadline = timeout ? Now() + *timeout : Clock::time_point{};
  while (true) {
    Present(pc);
    std::optional<milliseconds> left;
    if (timeout) {
      left = std::chrono::ceil<milliseconds>(deadline - Now());
      if (left->count() <= 0) return;
    }
    // The wait ends for the answers' time too, which is no time-out.
    const std::optional<milliseconds> answers_left = AnswerTimeLeft();
    const bool for_answers = answers_left && (!left || *answers_left < *left);
    if (!Wait(true, for_answers ? answers_left : left) && !for_answers) return;
    TakeSignals();
    ReadInput(pc);
    if (pc.keys.TakeAll(pending_keys_)) return;
  }
}

void ConsoleHost::Sleep(milliseconds duration) {
  TakeSignals();
  const auto deadline = Now() + duration;
  while (true) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Now());
    if (left.count() <= 0) return;
    if (Wait(false, left)) TakeSignals();
  }
}

Clock::time_point ConsoleHost::Now() const { return Clock::now(); }

}  // namespace ravinelo

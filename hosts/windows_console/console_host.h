// The Windows console host: presents the emulated PC in the Win32 console
// and feeds it the console's keys, without curses.
//
// - The console is CONIN$ and CONOUT$, so standard input and output may be
//   redirected. Without a console the constructor throws
//   std::runtime_error with a one-line message.
// - The PC is shown in a screen buffer of its own, 80 x 25, made active at
//   start; the buffer found at start comes back at the end (as a terminal's
//   alternate screen does).
// - Text mode: each row whose changes moved is written with one
//   WriteConsoleOutputW, each byte as its code-page-437 glyph, the
//   attributes as they are (the console has the PC's colour numbers). The
//   cursor's place and shape are the PC's.
// - Modes 13 and 9: where the console takes VT sequences (its screen
//   buffer accepts ENABLE_VIRTUAL_TERMINAL_PROCESSING: Windows Terminal, the
//   console of Windows 10 and later) and `true_colour` allows it, the
//   picture by VT sequences (VtPicture): in sixel where the console says it
//   draws sixel, else as block symbols in 24-bit colour, a pass of the fade
//   writing only the rows whose colours changed; elsewhere as half blocks in
//   the console's 16 colours (ConsoleColours). Black in mode 9. The
//   buffer's output mode is given back at the end.
// - The console is asked at start (hosts/vt's queries for it) whether it
//   draws sixel, with how many colour registers, and its cell size in
//   pixels; the answers come as VT input, so the input takes VT sequences
//   until they are in, at most kAnswerWait. The picture is drawn at once
//   in symbols and in sixel from the answer on. A character typed meanwhile
//   is kept; a key that came as an escape sequence is lost.
// - Keys: the input records are waited for on the input handle and read
//   only while the program has few keys in hand. Processed input is off, so
//   Ctrl+C is a key. A new window or buffer size draws everything again.
// - Signals (sys/signals.h, the console's control events): Ctrl+Break is
//   the break; once the console's close, log-off or shut-down has asked for
//   the end, WaitInput and Sleep throw SignalStop and nothing more is drawn.
#ifndef RAVINELO_HOSTS_WINDOWS_CONSOLE_CONSOLE_HOST_H_
#define RAVINELO_HOSTS_WINDOWS_CONSOLE_CONSOLE_HOST_H_

#include <windows.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/windows_console/console_cells.h"
#include "hosts/windows_console/vt_picture.h"
#include "pc/host.h"

namespace ravinelo {

class ConsoleHost : public Host {
 public:
  // `true_colour` false keeps the picture in half blocks in any console.
  explicit ConsoleHost(bool true_colour = true);
  ~ConsoleHost() override;
  ConsoleHost(const ConsoleHost&) = delete;
  ConsoleHost& operator=(const ConsoleHost&) = delete;

  void Present(const Pc& pc) override;
  void WaitInput(Pc& pc,
                 std::optional<std::chrono::milliseconds> timeout) override;
  void Sleep(std::chrono::milliseconds duration) override;
  std::chrono::steady_clock::time_point Now() const override;
  void Bell() override;
  void WriteStdout(std::string_view bytes) override;
  bool StdinIsConsole() const override;
  bool StdoutIsConsole() const override;
  void Restore() override;

 private:
  enum class Shown { kNothing, kText, kPicture };

  // Takes what the control handler noted (breaks into pending_keys_) and
  // throws SignalStop once an end has been asked for.
  void TakeSignals();
  // Reads the waiting input records, unless the program holds enough keys
  // already; ends the reading of the answers at its time.
  void ReadInput(const Pc& pc);
  // Reads what has come of the answers; at the device attributes (the last
  // answer), the bound or when `time_up`, ends their reading: the input
  // back to records, the keys typed meanwhile to the program.
  void TakeAnswers(bool time_up);
  // The time left to read answers in, while they are read.
  std::optional<std::chrono::milliseconds> AnswerTimeLeft() const;
  // Writes VT bytes to the PC's buffer; false when the console took them
  // not.
  bool WriteVt(std::string_view bytes);
  // Waits until input (when `with_input`) or a control event has come, at
  // most `timeout` (for ever when absent). False on time-out.
  bool Wait(bool with_input, std::optional<std::chrono::milliseconds> timeout);
  void DrawText(const Pc& pc);
  void DrawPicture(const Pc& pc);
  // Mode 13 by VT sequences; false when they could not be written.
  bool DrawVtPicture(const Pc& pc);
  void ShowCursor(const Pc& pc);
  void SizeBuffer();

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE found_output_ = INVALID_HANDLE_VALUE;  // active at start
  HANDLE output_ = INVALID_HANDLE_VALUE;        // the PC's own buffer
  DWORD found_input_mode_ = 0;
  DWORD records_mode_ = 0;       // the input's mode for key records
  DWORD found_output_mode_ = 0;  // of output_, before VT was asked for
  bool vt_ = false;              // output_ takes VT sequences
  UINT found_output_code_page_ = 0;
  bool restored_ = false;

  Shown shown_ = Shown::kNothing;
  bool redraw_all_ = true;
  std::array<std::uint32_t, kScreenRows> drawn_changes_{};
  std::vector<CHAR_INFO> picture_cells_;  // what the picture shows now
  VtPicture vt_picture_;
  bool sixel_shown_ = false;  // an image is on the console, over its cells
  // The answers to the start-up queries: while they are read, the bytes so
  // far and the time they are read until; then what they told.
  bool reading_answers_ = false;
  std::string answer_bytes_;
  std::chrono::steady_clock::time_point answers_until_{};
  bool sixel_ = false;
  int cell_width_ = 10, cell_height_ = 20;
  std::vector<std::uint8_t> vt_pixels_;  // the pixels it was laid out for
  ConsoleColours colours_{};
  bool cursor_shown_ = false;
  CursorShape cursor_shape_ = CursorShape::kHidden;
  COORD cursor_place_{-1, -1};
  bool bell_pending_ = false;
  std::vector<KeyEvent> pending_keys_;
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOWS_CONSOLE_CONSOLE_HOST_H_

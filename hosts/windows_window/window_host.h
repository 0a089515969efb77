// The desktop window host of the Windows program: presents the emulated PC
// in a Win32 window that looks like the PC's monitor, as the Linux window
// does (hosts/display draws it for both), and feeds it the window's keys.
//
// - Text mode as the adapter drew it (9 x 16 cells, its font and colours,
//   blinking text and cursor on its 70.086 Hz frame clock), mode 13 as its
//   320 x 200 pixels, mode 9 black; always at 4:3, sharp at any size. F11 or
//   Alt+Enter switch full screen on and off.
// - The window is the console: the fatal report and the key wait appear in
//   it, and the report is repeated on standard output (where the program
//   has one, or the console it was started from) once it is closed.
// - The bell is a short tone through the sound card.
// - Signals as in the console program (sys/signals.h): Ctrl+Break in the
//   console is the break; closing the window asks for SIGHUP's end, the
//   end of the Windows session for SIGTERM's. Once an end is asked for,
//   WaitInput and Sleep throw SignalStop and nothing more is drawn; a save
//   in progress takes no messages and so is finished first.
#ifndef RAVINELO_HOSTS_WINDOWS_WINDOW_WINDOW_HOST_H_
#define RAVINELO_HOSTS_WINDOWS_WINDOW_WINDOW_HOST_H_

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/display/changed_rows.h"
#include "hosts/display/display_painter.h"
#include "hosts/display/display_scaler.h"
#include "hosts/display/pixel_image.h"
#include "pc/host.h"

namespace ravinelo {

class Win32WindowHost : public Host {
 public:
  // Opens the window. Throws std::runtime_error with a one-line message when
  // it cannot be opened.
  Win32WindowHost();
  ~Win32WindowHost() override;
  Win32WindowHost(const Win32WindowHost&) = delete;
  Win32WindowHost& operator=(const Win32WindowHost&) = delete;

  void Present(const Pc& pc) override;
  void WaitInput(Pc& pc,
                 std::optional<std::chrono::milliseconds> timeout) override;
  void Sleep(std::chrono::milliseconds duration) override;
  std::chrono::steady_clock::time_point Now() const override;
  void Bell() override;
  void WriteStdout(std::string_view bytes) override;
  // The window is the console, wherever the process's own standard input
  // and output go.
  bool StdinIsConsole() const override { return true; }
  bool StdoutIsConsole() const override { return true; }
  // Closes the window.
  void Restore() override;

  // The window (for tests).
  HWND window() const { return window_; }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message,
                                          WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void TakeKeyDown(WPARAM wparam, LPARAM lparam);
  void ToggleFullScreen();
  // Takes the window's messages and the signals that arrived. Throws
  // SignalStop once an end has been asked for.
  void Pump();
  // Waits at most `timeout` for a message or a signal.
  void WaitEvent(std::chrono::milliseconds timeout);
  // Scales `rows` of the painted display onto the window's bitmap and shows
  // them; everything after a resize or a new bitmap.
  void Show(PixelRows rows);
  // The bitmap the size of the window's inside, made anew when that size
  // changed; false when there is none (a minimised window).
  bool FitBitmap();

  HWND window_ = nullptr;
  std::vector<std::uint32_t> painted_pixels_;
  PixelImage painted_;  // the display at its own size
  DisplayScaler scaler_;
  HDC bitmap_dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ first_bitmap_ = nullptr;
  PixelImage shown_image_;  // the bitmap's pixels
  std::string bell_wave_;   // the tone as a WAV file in memory
  std::chrono::steady_clock::time_point started_;
  std::vector<KeyEvent> pending_keys_;
  bool redraw_ = true;
  bool restored_ = false;
  bool full_screen_ = false;
  WINDOWPLACEMENT placement_{};  // the window's place before full screen

  ShownDisplay shown_;  // what the window shows now
  PixelSize shown_size_{};
  bool shown_blinks_ = false;
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOWS_WINDOW_WINDOW_HOST_H_

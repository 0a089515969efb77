// The desktop window host: presents the emulated PC in an SDL window that
// looks like the PC's monitor and feeds it the window's keys.
//
// - Text mode as the adapter drew it (9 x 16 cells, its font and colours,
//   blinking text and cursor), mode 13 as its 320 x 200 pixels, mode 9 black;
//   always at 4:3 in a resizable window, sharp at any size. F11 or Alt+Enter
//   switch full screen on and off.
// - The window is the console: the fatal report and the key wait appear in
//   it, and the report is repeated on standard output once it is closed.
// - Signals as in the terminal (sys/signals.h): SIGINT is Ctrl+Break; once
//   SIGHUP or SIGTERM has asked for the end, WaitInput and Sleep throw
//   SignalStop and nothing more is drawn. Closing the window is SIGHUP's
//   end.
#ifndef RAVINELO_HOSTS_WINDOW_WINDOW_HOST_H_
#define RAVINELO_HOSTS_WINDOW_WINDOW_HOST_H_

#include <SDL.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "hosts/display/changed_rows.h"
#include "hosts/display/display_painter.h"
#include "hosts/display/display_scaler.h"
#include "hosts/window/bell.h"
#include "hosts/window/wayland_connection.h"
#include "pc/host.h"

namespace ravinelo {

// Whether a desktop display is there to open a window on (DISPLAY or
// WAYLAND_DISPLAY is set).
bool HaveDisplay();

class WindowHost : public Host {
 public:
  // Opens the window. Throws std::runtime_error with a one-line message when
  // there is no display or the window cannot be opened.
  WindowHost();
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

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

 private:
  // Takes the window's events and the signals that arrived: keys into
  // pending_keys_, size changes into redraw_. Throws SignalStop once an end
  // has been asked for (the window closed, SIGHUP or SIGTERM).
  void Pump();
  void Handle(const SDL_Event& event);
  // Waits at most `timeout` for an event, and takes it.
  void WaitEvent(std::chrono::milliseconds timeout);
  // Scales `rows` of the painted display onto the window and shows them;
  // everything after a resize, an exposure or a new window surface.
  void Show(PixelRows rows);

  SDL_Window* window_ = nullptr;
  SDL_Surface* painted_ = nullptr;    // the display at its own size
  SDL_Surface* converted_ = nullptr;  // for a window of another pixel layout
  DisplayScaler scaler_;
  SDL_Surface* shown_surface_ = nullptr;  // the window surface drawn last
  std::unique_ptr<ravinelo::Bell> bell_;  // opened at the first bell
  std::thread signal_waker_;              // turns signals into SDL events
  int waker_stop_[2] = {-1, -1};
  std::chrono::steady_clock::time_point started_;
  std::vector<KeyEvent> pending_keys_;
  bool redraw_ = true;
  bool restored_ = false;
  bool full_screen_ = false;

  // The key press just handled went into the keyboard queue as a key with
  // Ctrl or Alt: the text input that SDL sends for the same press is not
  // typed as well.
  bool key_took_text_ = false;
  // What the X keyboard layout gives for the key press that SDL reports
  // next, without Ctrl (x_keyboard.h).
  std::optional<char32_t> layout_character_;
  // On Wayland: the keyboard's layout, for the same characters.
  std::unique_ptr<WaylandKeyboard> wayland_keyboard_;
  // On Wayland the compositor shows only what is drawn after it has
  // configured the window (and its frame): every change of the window
  // draws it again.
  bool wayland_ = false;

  ShownDisplay shown_;  // what the window shows now
  PixelSize shown_size_{};
  bool shown_blinks_ = false;
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOW_WINDOW_HOST_H_

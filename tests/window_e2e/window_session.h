// End-to-end harness of the window host: runs the real binary with
// --window on a private X server (Xvfb, which picks a free display number
// itself, so sessions can run in parallel), types at it with xdotool, takes
// screenshots of the window with ImageMagick's import and reads the PC's
// text screen back out of them by the font.
//
// Typical use:
//   WindowSession window;
//   window.CopyDataFile("HORSES1.DAT");
//   window.Start();
//   ASSERT_TRUE(window.WaitForText("9. Poistu.")) << window.Text();
//   window.SendKeys({"9", "Return"});
//   ASSERT_EQ(window.WaitForExit(), 0);
#ifndef RAVINELO_TESTS_WINDOW_E2E_WINDOW_SESSION_H_
#define RAVINELO_TESTS_WINDOW_E2E_WINDOW_SESSION_H_

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravinelo::testing {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // row by row from the top
  // Black outside the screenshot (and for a failed one).
  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  // The window pixel that shows pixel (x, y) of a display of
  // `display_width` x `display_height` (its centre), as the window fits the
  // display at 4:3.
  Rgb AtDisplayPixel(int x, int y, int display_width, int display_height) const;
};

// The 25 rows of the PC's text screen as the screenshot shows them, each
// cell read as the glyph of the font nearest to its pixels (ink: a pixel
// brighter than a third of full intensity), as UTF-8 with trailing blanks
// removed.
std::vector<std::string> ReadTextScreen(const Screenshot& shot);

// A private X server for one test, with a Finnish keyboard layout, its
// screen `screen` ("WIDTHxHEIGHT") pixels.
class XServer {
 public:
  explicit XServer(const std::string& screen = "1280x1024");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& display() const { return display_; }
  // Ends the server at once, as a crash of the display would.
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The short pause between two looks at the window.
void PollPause();

class WindowSession {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDefaultDeadline{10000};

  struct Options {
    std::vector<std::string> arguments = {"--window"};
    std::map<std::string, std::string> environment;
    std::vector<std::string> unset;  // variables taken out of it
    // On the Wayland compositor of StartCompositor, with DISPLAY unset.
    bool wayland = false;
  };

  // On a private X server of `screen` pixels ("WIDTHxHEIGHT").
  explicit WindowSession(const std::string& screen = "1280x1024");
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  const std::filesystem::path& work_dir() const { return work_dir_; }
  const std::string& display() const { return server_.display(); }
  void CopyDataFile(std::string_view name, std::string_view as = {}) const;
  void WriteFile(std::string_view name, std::string_view bytes) const;
  std::optional<std::string> ReadFile(std::string_view name) const;

  // Starts the program in work_dir() on this session's display; standard
  // output and standard error go to files of their own.
  void Start(const Options& options);
  void Start() { Start(Options{}); }
  pid_t pid() const { return pid_; }

  // Starts weston nested in this session's X server (its X11 backend gives
  // it a seat), with the kiosk shell, which shows each window full screen
  // on its `width` x `height` output. The screenshots and keys then go to
  // the compositor's X window. False when weston is not installed; throws
  // when it does not start.
  bool StartCompositor(int width, int height) {
    return StartCompositor({.width = width, .height = height});
  }
  struct CompositorOptions {
    int width = 960;
    int height = 720;
    // The desktop shell in place of the kiosk shell: windows of their own
    // size in their frames, where the compositor places them, on a plain
    // background of kCompositorBackground and without a panel.
    bool desktop = false;
  };
  static constexpr Rgb kCompositorBackground{0x20, 0x40, 0x60};
  bool StartCompositor(const CompositorOptions& options);
  // Ends the compositor at once, as a crash of it would.
  void KillCompositor();

  // Moves the compositor's pointer to the bottom right corner of its
  // output, off the text. weston follows a move only once it reads its X
  // events: one made while it starts up may be lost, and its pointer, and a
  // window's cursor with it, then stays at the top left.
  void ParkPointer() const;

  // Ends the X server at once.
  void KillDisplay() { server_.Kill(); }

  // Polls until the program's window is mapped; its X window id, or 0.
  unsigned long WaitForWindow(
      std::chrono::milliseconds deadline = kDefaultDeadline);

  // xdotool key names ("Return", "Escape", "ctrl+c", "F11", "a", "adiaeresis").
  void SendKeys(std::initializer_list<std::string_view> keys) const;
  // Types UTF-8 text, one key press per character.
  void SendText(std::string_view utf8) const;
  // Gives the window a new size, as a person dragging its corner does.
  void Resize(int width, int height) const;
  // Asks the window to close, as a window manager's close button does.
  void CloseWindow() const;

  Screenshot Capture() const;
  // Saves a screenshot of the window as PNG.
  void SavePng(const std::filesystem::path& file) const;
  std::vector<std::string> TextRows() const;
  std::string Text() const;  // the rows joined with '\n'
  bool WaitForText(std::string_view text,
                   std::chrono::milliseconds deadline = kDefaultDeadline);
  template <typename Condition>
  bool WaitFor(Condition condition,
               std::chrono::milliseconds deadline = kDefaultDeadline) const;

  // The program's exit status, or nullopt at the deadline.
  std::optional<int> WaitForExit(
      std::chrono::milliseconds deadline = kDefaultDeadline);
  std::string Stdout() const;
  std::string Stderr() const;

 private:
  // `command` on this session's display, ended after ten seconds at most.
  std::vector<std::string> XCommand(
      const std::vector<std::string>& command) const;

  XServer server_;
  pid_t compositor_ = -1;
  int compositor_width_ = 0;
  int compositor_height_ = 0;
  std::string wayland_display_;
  std::filesystem::path root_;
  std::filesystem::path work_dir_;
  pid_t pid_ = -1;
  std::optional<int> exit_status_;
  unsigned long window_ = 0;
};

template <typename Condition>
bool WindowSession::WaitFor(Condition condition,
                            std::chrono::milliseconds deadline) const {
  const auto end = Clock::now() + deadline;
  while (true) {
    if (condition()) return true;
    if (Clock::now() >= end) return false;
    PollPause();
  }
}

}  // namespace ravinelo::testing

#endif  // RAVINELO_TESTS_WINDOW_E2E_WINDOW_SESSION_H_

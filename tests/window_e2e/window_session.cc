/*
 * Runs the program's binary in a temporary folder against a private Xvfb server, optionally inside
 * a nested weston, and drives it through xdotool, import and direct Xlib calls. WaitForWindow or
 * StartCompositor stores the X window id that resizing, closing and screenshots then use, so one
 * of them has to succeed first. For text, Capture turns import's PPM output into a Screenshot,
 * ReadTextScreen matches its cells against the font, and WaitForText repeats that until the text
 * appears or time runs out. Child processes are tracked by pid, with -1 for none, and the
 * destructors end those still running.
 */
#include "tests/window_e2e/window_session.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "hosts/display/display_painter.h"
#include "hosts/display/glyphs.h"
#include "pc/cp437.h"
#include "pc/picture.h"
#include "tests/support/tmux_session.h"

// Last: Xlib defines macros (CursorShape, None, Bool) that would clash.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ravinelo::testing {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, without an error; ReadFile therefore
// checks for existence itself.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Kills `pid` (and what it started) and collects it.
void EndProcess(pid_t pid) {
  // -1 marks a process that was not started or is already collected. Passed on to kill, -1 would
  // signal every process the user may signal, and 0 the test's own process group.
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  int status = 0;
  // SIGKILL cannot be caught, so this wait is short. Only an interrupted wait is repeated; any
  // other error, such as no such child, ends the loop.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// A P6 PPM file of 8-bit samples.
Screenshot ParsePpm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int width = 0, height = 0, max_value = 0;
  in >> magic >> width >> height >> max_value;
  in.get();  // the one white space before the samples
  // A header that fails to parse leaves zeros behind and is refused here too. A maximum of 255
  // means one byte per sample, which the size below relies on.
  if (magic != "P6" || width <= 0 || height <= 0 || max_value != 255) {
    throw std::runtime_error("not a screenshot: " + bytes.substr(0, 40));
  }
  Screenshot shot{width, height, {}};
  // The cast comes first so that the whole product is computed as size_t. A 1280x1024 shot needs
  // 3932160 bytes.
  shot.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(shot.rgb.data()),
          static_cast<std::streamsize>(shot.rgb.size()));
  if (!in) throw std::runtime_error("screenshot too short");
  return shot;
}

}  // namespace

void PollPause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

Rgb Screenshot::AtDisplayPixel(int x, int y, int display_width,
                               int display_height) const {
  // The rectangle the picture fills within the window; the rest is border, so display coordinates
  // have to be scaled and then shifted by its left and top.
  const CellRect fit = FitPicture(width, height, 1, 1);
  // Adding 0.5 aims at the middle of the display pixel. With 640 display pixels over 960 columns,
  // x = 1 gives 1.5 * 1.5 = 2.25, so column 2 after fit.left.
  const int wx =
      fit.left + static_cast<int>((x + 0.5) * fit.columns / display_width);
  const int wy =
      fit.top + static_cast<int>((y + 0.5) * fit.rows / display_height);
  return At(wx, wy);
}

// Works without knowing what was printed: each cell is reduced to one bit per pixel and compared
// with all 256 glyphs. Colours are lost, and a cell without bright pixels reads as a blank.
std::vector<std::string> ReadTextScreen(const Screenshot& shot) {
  std::vector<std::string> rows;
  for (int row = 0; row < kScreenRows; ++row) {
    std::string bytes;
    for (int column = 0; column < kScreenColumns; ++column) {
      GlyphBitmap seen{};
      for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) {
          const Rgb p = shot.AtDisplayPixel(column * kCellWidth + x,
                                            row * kCellHeight + y, kTextWidth,
                                            kTextHeight);
          // Where a pixel's edge is smoothed, a quarter of a neighbour may
          // be mixed in: that is not ink yet.
          if (p.red + p.green + p.blue > 255) {
            // The leftmost pixel is the highest bit: x = 0 sets 0x80, x = 3 sets 0x10. The glyph
            // comparison below depends on this order.
            seen[y] = static_cast<std::uint8_t>(seen[y] | (0x80 >> x));
          }
        }
      }
      // The nearest glyph; printable ASCII wins a tie (the blank is 0x20,
      // not 0x00 or 0xFF).
      int best = ' ';
      // Larger than any possible count of differing bits, so the first glyph compared always
      // replaces it.
      int best_distance = 1 << 30;
      // Pass 0 tries 0x20 to 0x7E, pass 1 the other codes.
      for (int pass = 0; pass < 2; ++pass) {
        for (int b = 0; b < 256; ++b) {
          const bool ascii = b >= 0x20 && b < 0x7F;
          if (ascii != (pass == 0)) continue;
          int distance = 0;
          for (int y = 0; y < kGlyphHeight; ++y) {
            // XOR leaves a 1 for each pixel that differs: 0x18 against 0x1C adds 1.
            distance += __builtin_popcount(seen[y] ^ kGlyphBitmaps[b][y]);
          }
          // Strictly less, so that on a tie the earlier glyph stays; with <= the second pass would
          // take ties away from ASCII.
          if (distance < best_distance) {
            best = b;
            best_distance = distance;
          }
        }
      }
      bytes += static_cast<char>(best);
    }
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    rows.push_back(Cp437ToUtf8(bytes));
  }
  return rows;
}

// ---- The X server -----------------------------------------------------------

XServer::XServer(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) throw std::system_error(errno, std::generic_category());
  pid_ = fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category());
  if (pid_ == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    // The write end stays open across exec, and Xvfb is told its number so that it can report the
    // display on it.
    const std::string fd = std::to_string(fds[1]);
    // Without -noreset the server would reset whenever its last client leaves, and the clients
    // here are mostly short-lived commands; the keyboard layout set below would be lost.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
           (screen + "x24").c_str(), "-nolisten", "tcp", "-noreset", nullptr);
    // Reached only if exec fails. _exit skips the exit handlers and buffered output the child
    // copied from the test process.
    _exit(127);
  }
  // While the parent held its own write end, the read below would never see end of file, and a
  // server that died early would hang the test.
  close(fds[1]);
  // Xvfb writes the number of the display it took once it accepts clients.
  std::string number;
  char c = 0;
  while (true) {
    const ssize_t n = read(fds[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    // The destructor does not run when a constructor throws, so the child must be collected here.
    EndProcess(pid_);
    throw std::runtime_error("Xvfb did not start");
  }
  display_ = ":" + number;
  // A Finnish keyboard, as the program's users have: ä and ö have keys.
  RunCommand({"setxkbmap", "-display", display_, "fi"});
}

XServer::~XServer() { EndProcess(pid_); }

void XServer::Kill() {
  EndProcess(pid_);
  // The system may reuse a collected pid; -1 keeps the destructor from signalling a stranger.
  pid_ = -1;
}

// ---- The session
// --------------------------------------------------------------

WindowSession::WindowSession(const std::string& screen) : server_(screen) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
      "/ravinelo-window-XXXXXX";
  // mkdtemp replaces the X's in place, so afterwards `pattern` holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category());
  }
  root_ = pattern;
  // The program gets a subfolder, so its output files, logs and state kept in root_ do not show up
  // among its data files.
  work_dir_ = root_ / "work";
  fs::create_directories(work_dir_);
}

WindowSession::~WindowSession() {
  // A known exit status means WaitForExit has already collected the pid, which may by now belong
  // to another process. The X server goes last, as the member server_ is destroyed after this
  // body.
  if (!exit_status_) EndProcess(pid_);
  EndProcess(compositor_);
  std::error_code ignored;
  // A folder without owner write permission cannot be emptied, so the rights are put back before
  // removal. The error_code overloads keep the destructor from throwing.
  fs::permissions(work_dir_, fs::perms::owner_all, fs::perm_options::add,
                  ignored);
  fs::remove_all(root_, ignored);
}

void WindowSession::CopyDataFile(std::string_view name,
                                 std::string_view as) const {
  fs::copy_file(DataFile(name), work_dir_ / (as.empty() ? name : as),
                fs::copy_options::overwrite_existing);
}

void WindowSession::WriteFile(std::string_view name,
                              std::string_view bytes) const {
  std::ofstream out(work_dir_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + std::string(name));
}

std::optional<std::string> WindowSession::ReadFile(
    std::string_view name) const {
  if (!fs::exists(work_dir_ / name)) return std::nullopt;
  return Slurp(work_dir_ / name);
}

// Gives, for example, timeout 10 env DISPLAY=:7 xdotool ..., which sets the display for that
// command alone and leaves the test's own environment as it is.
std::vector<std::string> WindowSession::XCommand(
    const std::vector<std::string>& command) const {
  std::vector<std::string> argv = {"timeout", "10", "env",
                                   "DISPLAY=" + display()};
  argv.insert(argv.end(), command.begin(), command.end());
  return argv;
}

void WindowSession::Start(const Options& options) {
  // Otherwise a second run would report the status of the first from WaitForExit.
  exit_status_.reset();
  const std::string out = (root_ / "stdout").string();
  const std::string err = (root_ / "stderr").string();
  std::vector<std::string> argv = {RavineloBinary()};
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
  pid_ = fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category());
  if (pid_ == 0) {
    // From here on the code runs in the child, where failures can only show as exit statuses: 126
    // for the folder, 127 for exec.
    if (chdir(work_dir_.c_str()) != 0) _exit(126);
    const int in_fd = open("/dev/null", O_RDONLY);
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    setenv("DISPLAY", display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // Needs StartCompositor first: it creates the runtime folder and sets the socket name. Wayland
    // clients look for the socket in XDG_RUNTIME_DIR.
    if (options.wayland) {
      unsetenv("DISPLAY");
      setenv("WAYLAND_DISPLAY", wayland_display_.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Names that a closed window keeps go into the session's own folder.
    setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    // The test's own variables come after the defaults and may override them; a name that is also
    // in `unset` ends up removed.
    for (const auto& [name, value] : options.environment) {
      setenv(name.c_str(), value.c_str(), 1);
    }
    for (const auto& name : options.unset) unsetenv(name.c_str());
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    // execv needs a null pointer to end the list. The pointers refer to the strings in `argv`,
    // which live until the program is replaced.
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
}

bool WindowSession::StartCompositor(const CompositorOptions& options) {
  if (RunCommand({"sh", "-c", "command -v weston"}).status != 0) return false;
  const fs::path runtime = root_ / "runtime";
  fs::create_directories(runtime);
  // Replaces the mode with owner-only access, as is required of XDG_RUNTIME_DIR.
  fs::permissions(runtime, fs::perms::owner_all);
  wayland_display_ = "ravinelo-test";
  const std::string log = (root_ / "weston.log").string();
  const std::string config = (root_ / "weston.ini").string();
  {
    char background[16];
    // Gives 0xff204060 for 0x20, 0x40, 0x60: ten characters and the terminator, within the 16
    // bytes.
    std::snprintf(background, sizeof background, "0xff%02x%02x%02x",
                  kCompositorBackground.red, kCompositorBackground.green,
                  kCompositorBackground.blue);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // weston is forked. Animations are off so that screenshots do not catch a window halfway.
    std::ofstream(config) << "[shell]\nbackground-color=" << background
                          << "\nbackground-image=\npanel-position=none\n"
                          << "animation=none\nclose-animation=none\n"
                          << "startup-animation=none\nfocus-animation=none\n";
  }
  compositor_ = fork();
  if (compositor_ < 0) throw std::system_error(errno, std::generic_category());
  if (compositor_ == 0) {
    const int in_fd = open("/dev/null", O_RDONLY);
    const int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in_fd, 0);
    dup2(log_fd, 1);
    dup2(log_fd, 2);
    setenv("DISPLAY", display().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    const std::string w = "--width=" + std::to_string(options.width);
    const std::string h = "--height=" + std::to_string(options.height);
    const std::string socket = "--socket=" + wayland_display_;
    const std::string with_config = "--config=" + config;
    execlp(
        "weston", "weston", "--backend=x11-backend.so",
        options.desktop ? "--shell=desktop-shell.so" : "--shell=kiosk-shell.so",
        with_config.c_str(), "--idle-time=0", w.c_str(), h.c_str(),
        socket.c_str(), nullptr);
    _exit(127);
  }
  // Two conditions, as programs need the socket while screenshots and keys need the X window. Its
  // id goes into window_.
  const bool up = WaitFor([&] {
    if (!fs::exists(runtime / wayland_display_)) return false;
    const CommandResult found = RunCommand(
        XCommand({"xdotool", "search", "--class", "^Weston Compositor$"}));
    if (found.status != 0) return false;
    window_ = std::stoul(found.output);
    return true;
  });
  if (!up) throw std::runtime_error("weston did not start: " + Slurp(log));
  // ParkPointer computes its target from these, so they are set first: 960x720 gives 959, 719.
  compositor_width_ = options.width;
  compositor_height_ = options.height;
  ParkPointer();
  return true;
}

void WindowSession::KillCompositor() {
  EndProcess(compositor_);
  compositor_ = -1;
}

void WindowSession::ParkPointer() const {
  RunCommand(
      XCommand({"xdotool", "mousemove", std::to_string(compositor_width_ - 1),
                std::to_string(compositor_height_ - 1)}));
}

unsigned long WindowSession::WaitForWindow(std::chrono::milliseconds deadline) {
  WaitFor(
      [&] {
        // By its class: in a UTF-8 locale Xlib gives the window's WM_NAME
        // the locale's encoding as its type, which xdotool cannot read (the
        // name itself is in _NET_WM_NAME).
        const CommandResult found = RunCommand(XCommand(
            {"xdotool", "search", "--onlyvisible", "--class", "^ravinelo$"}));
        if (found.status != 0) return false;
        // stoul stops at the first character that is not a digit, so of several ids, one to a
        // line, the first is taken.
        window_ = std::stoul(found.output);
        return true;
      },
      deadline);
  return window_;
}

// No window is named, so the keys go to the one with the input focus, 20 ms apart.
void WindowSession::SendKeys(
    std::initializer_list<std::string_view> keys) const {
  std::vector<std::string> argv = {"xdotool", "key", "--delay", "20"};
  for (auto key : keys) argv.emplace_back(key);
  RunCommand(XCommand(argv));
}

void WindowSession::SendText(std::string_view utf8) const {
  // The -- ends the options, so text starting with a dash is typed and not parsed.
  RunCommand(
      XCommand({"xdotool", "type", "--delay", "20", "--", std::string(utf8)}));
}

void WindowSession::Resize(int width, int height) const {
  // At the screen's top left, so that the screenshots see all of it.
  RunCommand(
      XCommand({"xdotool", "windowmove", std::to_string(window_), "0", "0"}));
  RunCommand(XCommand({"xdotool", "windowsize", std::to_string(window_),
                       std::to_string(width), std::to_string(height)}));
}

// Sends a WM_DELETE_WINDOW message, which the program can answer in its own way, instead of
// destroying its window. Does nothing if the display cannot be opened.
void WindowSession::CloseWindow() const {
  Display* x = XOpenDisplay(display().c_str());
  if (x == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  // Format 32 makes the receiver read the data as longs, matching data.l below.
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask the event goes to the client that created the window.
  XSendEvent(x, window_, False, NoEventMask, &event);
  // Also flushes the queued event; without it the request might never leave this process.
  XCloseDisplay(x);
}

Screenshot WindowSession::Capture() const {
  const CommandResult shot = RunCommand(XCommand(
      {"import", "-window", std::to_string(window_), "-depth", "8", "ppm:-"}));
  // A failed shot is an empty Screenshot and not an exception, so a polling caller simply tries
  // again.
  if (shot.status != 0) return {};
  return ParsePpm(shot.output);
}

void WindowSession::SavePng(const fs::path& file) const {
  RunCommand(XCommand(
      {"import", "-window", std::to_string(window_), "png:" + file.string()}));
}

std::vector<std::string> WindowSession::TextRows() const {
  const Screenshot shot = Capture();
  // Pixels outside a screenshot are black, so a failed one would otherwise pass for a blank text
  // screen.
  if (shot.width == 0) return {};
  return ReadTextScreen(shot);
}

std::string WindowSession::Text() const {
  std::string text;
  for (const std::string& row : TextRows()) text += row + "\n";
  return text;
}

// Every look takes and decodes a new screenshot. The deadline is checked only between looks, so
// the call can last somewhat longer than it. Text spanning two rows needs a '\n' between them.
bool WindowSession::WaitForText(std::string_view text,
                                std::chrono::milliseconds deadline) {
  return WaitFor([&] { return Text().find(text) != std::string::npos; },
                 deadline);
}

std::optional<int> WindowSession::WaitForExit(
    std::chrono::milliseconds deadline) {
  // A child can be collected only once, so later calls return the remembered status.
  if (exit_status_) return exit_status_;
  WaitFor(
      [&] {
        int status = 0;
        // WNOHANG returns 0 while the program still runs, which keeps the polling and its deadline
        // going.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done != pid_) return false;
        // Follows the shell's convention: an exit with 3 gives 3, an end by SIGKILL (9) gives 137.
        exit_status_ = WIFEXITED(status)     ? WEXITSTATUS(status)
                       : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                             : -1;
        return true;
      },
      deadline);
  return exit_status_;
}

std::string WindowSession::Stdout() const { return Slurp(root_ / "stdout"); }
std::string WindowSession::Stderr() const { return Slurp(root_ / "stderr"); }

}  // namespace ravinelo::testing

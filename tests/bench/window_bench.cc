// The window host measured where a person feels it, on a private X server
// (Xvfb), beside the terminal host and xterm in the same run:
//   - key to pixels: from a key press (XTest) until the typed character's
//     cell changes on the screen, median and 99th percentile; the peer is
//     xterm echoing a key through a pseudo-terminal, the floor one key press
//     and one look at the screen with nothing to wait for;
//   - the fade: from the key that ends the title until the picture is black,
//     and the processor time of all the program's threads from that key
//     until the menu shows, beside the terminal host on a pseudo-terminal
//     (until its menu's text arrives);
//   - processor time while the title waits for a key (one second), and at
//     the menu with its blinking cursor (three seconds) beside xterm's;
//   - the share of the lit pixels of the menu's text that the scaling
//     blends, at the window's first sizes and at 960 x 720;
//   - peak memory (VmHWM) at the menu, beside the terminal host's.
// bench::Spread are printed; nothing here fails the run.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/pty_program.h"
#include "hosts/display/display_painter.h"
#include "hosts/display/display_scaler.h"
#include "pc/cp437.h"
#include "pc/picture.h"
#include "pc/utf8.h"
#include "runtime/display.h"
#include "tests/support/menu_rows.h"
#include "tests/window_e2e/window_session.h"

// Last: Xlib defines macros (CursorShape, None, Bool) that would clash.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace ravinelo::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kKeySamples = 200;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The shipped samples in a fresh folder.
fs::path SampleFolder() {
  std::string pattern =
      (fs::temp_directory_path() / "ravinelo-window-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const fs::path dir = pattern;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(
           fs::path(RAVINELO_SOURCE_DIR) / "data", ignored)) {
    if (entry.is_regular_file()) {
      fs::copy_file(entry.path(), dir / entry.path().filename(), ignored);
    }
  }
  return dir;
}

pid_t Spawn(const fs::path& dir, const std::string& display,
            std::vector<std::string> argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void End(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// A client of the X server that presses keys through XTest and reads the
// screen back.
class XClient {
 public:
  explicit XClient(const std::string& display)
      : x_(XOpenDisplay(display.c_str())),
        xtest_(dlopen("libXtst.so.6", RTLD_NOW)) {
    if (xtest_ != nullptr) {
      fake_key_ = reinterpret_cast<FakeKey>(dlsym(xtest_, "XTestFakeKeyEvent"));
    }
  }
  ~XClient() {
    if (x_ != nullptr) XCloseDisplay(x_);
    if (xtest_ != nullptr) dlclose(xtest_);
  }
  bool ok() const { return x_ != nullptr && fake_key_ != nullptr; }

  // The top-level window named `name`, polled for up to ten seconds.
  Window Find(const char* name) {
    const auto end = Clock::now() + milliseconds(10000);
    while (Clock::now() < end) {
      Window root_return, parent, *children = nullptr;
      unsigned count = 0;
      XQueryTree(x_, DefaultRootWindow(x_), &root_return, &parent, &children,
                 &count);
      Window found = 0;
      for (unsigned i = 0; i < count && found == 0; ++i) {
        char* window_name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(x_, children[i], &window_name) && window_name &&
            std::string(window_name).find(name) != std::string::npos &&
            XGetWindowAttributes(x_, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
          found = children[i];
        }
        if (window_name != nullptr) XFree(window_name);
      }
      if (children != nullptr) XFree(children);
      if (found != 0) return found;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return 0;
  }

  void Focus(Window window) {
    XSetInputFocus(x_, window, RevertToParent, CurrentTime);
    XSync(x_, False);
  }

  void Press(KeySym key) {
    const KeyCode code = XKeysymToKeycode(x_, key);
    fake_key_(x_, code, True, 0);
    fake_key_(x_, code, False, 0);
    XSync(x_, False);
  }

  SDL_Point Size(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x_, window, &attributes);
    return {attributes.width, attributes.height};
  }

  // The pixels of a rectangle of `window`.
  std::vector<unsigned long> Grab(Window window, const SDL_Rect& rect) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(x_, window, rect.x, rect.y, rect.w, rect.h,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int y = 0; y < rect.h; ++y) {
      for (int x = 0; x < rect.w; ++x) pixels.push_back(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return pixels;
  }

  // Polls `rect` until it differs from `before` (or, with `until`, until the
  // condition holds); the time that took, or nullopt after two seconds.
  std::optional<Clock::duration> WaitForChange(
      Window window, const SDL_Rect& rect,
      const std::vector<unsigned long>& before, Clock::time_point since) {
    const auto end = since + milliseconds(2000);
    while (Clock::now() < end) {
      if (Grab(window, rect) != before) return Clock::now() - since;
    }
    return std::nullopt;
  }

 private:
  using FakeKey = int (*)(Display*, unsigned, Bool, unsigned long);
  Display* x_;
  void* xtest_;
  FakeKey fake_key_ = nullptr;
};

// The window rectangle that shows display rectangle `r` of a display of
// `width` x `height`, inside a window of `size`.
SDL_Rect OnWindow(SDL_Point size, SDL_Rect r, int width, int height) {
  const CellRect fit = FitPicture(size.x, size.y, 1, 1);
  const int x0 = fit.left + r.x * fit.columns / width;
  const int y0 = fit.top + r.y * fit.rows / height;
  const int x1 = fit.left + (r.x + r.w) * fit.columns / width;
  const int y1 = fit.top + (r.y + r.h) * fit.rows / height;
  return {x0, y0, std::max(x1 - x0, 1), std::max(y1 - y0, 1)};
}

// Key presses that each change `rect`, undone with `undo` untimed.
std::vector<double> KeyToPixels(XClient& x, Window window, const SDL_Rect& rect,
                                KeySym key, KeySym undo) {
  std::vector<double> samples;
  x.Focus(window);
  for (int i = 0; i < kKeySamples; ++i) {
    const auto before = x.Grab(window, rect);
    const auto start = Clock::now();
    x.Press(key);
    const auto took = x.WaitForChange(window, rect, before, start);
    if (!took) break;
    samples.push_back(Ms(*took));
    const auto typed = x.Grab(window, rect);
    x.Press(undo);
    x.WaitForChange(window, rect, typed, Clock::now());
  }
  return samples;
}

void Report(benchmark::State& state, const std::string& name, bench::Spread f) {
  state.counters[name + "_median_ms"] = f.median;
  state.counters[name + "_p99_ms"] = f.p99;
}

// The program in its window on a fresh X server, in a fresh copy of the
// samples; ended with the run.
struct WindowProgram {
  XServer server;
  XClient x{server.display()};
  fs::path dir = SampleFolder();
  pid_t pid = Spawn(dir, server.display(), {RAVINELO_BINARY, "--window"});
  Window window = x.ok() ? x.Find("Ravinelo") : 0;
  SDL_Point size = window != 0 ? x.Size(window) : SDL_Point{};

  ~WindowProgram() {
    End(pid);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  void EndProgram() {
    End(pid);
    pid = -1;
  }
};

void BM_WindowKeyToPixels(benchmark::State& state) {
  for (auto _ : state) {
    WindowProgram run;
    if (!run.x.ok() || run.window == 0) {
      state.SkipWithError("no X connection, no XTest or no window");
      return;
    }
    XClient& x = run.x;
    const Window window = run.window;
    const SDL_Point size = run.size;
    // The title, then the menu; the reply starts in row 24, column 3. Only
    // the glyph's rows are looked at, not the cursor's.
    x.Focus(window);
    std::this_thread::sleep_for(milliseconds(500));
    x.Press(XK_space);
    std::this_thread::sleep_for(milliseconds(2500));
    // At the menu the cursor blinks: the only work while nobody types.
    const double menu_idle_start =
        bench::PtyProgram::ProcessorSecondsOf(run.pid);
    std::this_thread::sleep_for(milliseconds(3000));
    const double menu_idle_ms_per_s =
        1000 *
        (bench::PtyProgram::ProcessorSecondsOf(run.pid) - menu_idle_start) / 3;
    const SDL_Rect cell =
        OnWindow(size, {2 * kCellWidth, 23 * kCellHeight, kCellWidth, 13},
                 kTextWidth, kTextHeight);
    const bench::Spread window_figures =
        bench::SpreadOf(KeyToPixels(x, window, cell, XK_x, XK_BackSpace));

    // The floor: a key press and one look at the screen, nothing to wait
    // for (Shift changes nothing).
    std::vector<double> floor;
    for (int i = 0; i < kKeySamples; ++i) {
      const auto start = Clock::now();
      x.Press(XK_Shift_L);
      x.Grab(window, cell);
      floor.push_back(Ms(Clock::now() - start));
    }
    run.EndProgram();

    // The peer: xterm echoing through its pseudo-terminal.
    const pid_t xterm = Spawn(
        run.dir, run.server.display(),
        {"xterm", "-title", "peer-xterm", "-geometry", "80x25", "-e", "cat"});
    const Window peer = x.Find("peer-xterm");
    std::this_thread::sleep_for(milliseconds(500));
    const double xterm_idle_start =
        bench::PtyProgram::ProcessorSecondsOf(xterm);
    std::this_thread::sleep_for(milliseconds(3000));
    const double xterm_idle_ms_per_s =
        1000 *
        (bench::PtyProgram::ProcessorSecondsOf(xterm) - xterm_idle_start) / 3;
    const bench::Spread xterm_figures = bench::SpreadOf(
        KeyToPixels(x, peer, {2, 2, 40, 20}, XK_x, XK_BackSpace));
    End(xterm);

    Report(state, "window", window_figures);
    Report(state, "xterm", xterm_figures);
    Report(state, "floor", bench::SpreadOf(floor));
    state.counters["window_menu_idle_cpu_ms_per_s"] = menu_idle_ms_per_s;
    state.counters["xterm_idle_cpu_ms_per_s"] = xterm_idle_ms_per_s;
  }
}
BENCHMARK(BM_WindowKeyToPixels)->Iterations(1)->Unit(benchmark::kMillisecond);

// The terminal host on a pseudo-terminal of 80 x 25, for its fade and
// memory beside the window's.
struct TerminalRun {
  double key_to_menu_ms = 0, cpu_ms = 0, idle_cpu_ms = 0, peak_mib = 0;
};

TerminalRun RunTerminal() {
  TerminalRun run;
  bench::PtyOptions options;
  options.argv = {RAVINELO_BINARY};
  options.environment = {{"TERM", "xterm-256color"}};
  bench::PtyProgram program(options);
  if (!bench::WaitForTitle(program)) return run;
  const double idle_start = program.ProcessorSeconds();
  program.Drain(milliseconds(1000), milliseconds(1000));
  run.idle_cpu_ms = 1000 * (program.ProcessorSeconds() - idle_start);
  const double cpu_start = program.ProcessorSeconds();
  const auto start = Clock::now();
  program.Write(" ");
  program.ReadUntil("9. Poistu.", milliseconds(10000));
  run.key_to_menu_ms = Ms(Clock::now() - start);
  run.cpu_ms = 1000 * (program.ProcessorSeconds() - cpu_start);
  run.peak_mib = program.PeakMemoryMiB();
  return run;
}

void BM_FadeAndMemory(benchmark::State& state) {
  for (auto _ : state) {
    WindowProgram run;
    if (!run.x.ok() || run.window == 0) {
      state.SkipWithError("no X connection, no XTest or no window");
      return;
    }
    XClient& x = run.x;
    const Window window = run.window;
    const SDL_Point size = run.size;
    std::this_thread::sleep_for(milliseconds(1000));
    const double idle_start = bench::PtyProgram::ProcessorSecondsOf(run.pid);
    std::this_thread::sleep_for(milliseconds(1000));
    const double idle_cpu =
        1000 * (bench::PtyProgram::ProcessorSecondsOf(run.pid) - idle_start);

    // The middle of the picture, and the menu's last row of text.
    const SDL_Rect picture = OnWindow(size, {100, 60, 120, 80}, 320, 200);
    const SDL_Rect menu_row =
        OnWindow(size, {0, 21 * kCellHeight, 10 * kCellWidth, kCellHeight},
                 kTextWidth, kTextHeight);
    const auto is_black = [&](const std::vector<unsigned long>& pixels) {
      return std::all_of(pixels.begin(), pixels.end(), [](unsigned long p) {
        // Components of 1 of 63 (4 of 255) count as black.
        return ((p >> 16) & 0xFF) <= 4 && ((p >> 8) & 0xFF) <= 4 &&
               (p & 0xFF) <= 4;
      });
    };
    x.Focus(window);
    const double cpu_start = bench::PtyProgram::ProcessorSecondsOf(run.pid);
    const auto start = Clock::now();
    x.Press(XK_space);
    double fade_ms = 0, menu_ms = 0;
    while (Clock::now() - start < milliseconds(10000)) {
      if (fade_ms == 0 && is_black(x.Grab(window, picture))) {
        fade_ms = Ms(Clock::now() - start);
      }
      if (fade_ms != 0 && !is_black(x.Grab(window, menu_row))) {
        menu_ms = Ms(Clock::now() - start);
        break;
      }
    }
    const double cpu =
        1000 * (bench::PtyProgram::ProcessorSecondsOf(run.pid) - cpu_start);
    const double peak = bench::PtyProgram::PeakMemoryMiBOf(run.pid);
    run.EndProgram();

    const TerminalRun terminal = RunTerminal();

    state.counters["window_fade_ms"] = fade_ms;
    state.counters["window_key_to_menu_ms"] = menu_ms;
    state.counters["window_fade_cpu_ms"] = cpu;
    state.counters["window_title_idle_cpu_ms_per_s"] = idle_cpu;
    state.counters["window_peak_mib"] = peak;
    state.counters["terminal_key_to_menu_ms"] = terminal.key_to_menu_ms;
    state.counters["terminal_fade_cpu_ms"] = terminal.cpu_ms;
    state.counters["terminal_title_idle_cpu_ms_per_s"] = terminal.idle_cpu_ms;
    state.counters["terminal_peak_mib"] = terminal.peak_mib;
  }
}
BENCHMARK(BM_FadeAndMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The menu's text painted and scaled to a window of each size: of the
// output pixels that show any ink, the share that are a blend of ink and
// paper rather than the ink itself.
void BM_BlendedTextPixels(benchmark::State& state) {
  for (auto _ : state) {
    Pc pc;
    SetDisplayMode(pc, 9);  // then the 80-column text mode, grey on black
    SetDisplayMode(pc, 0);
    const std::vector<std::string> rows = MenuRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::size_t i = 0;
      int column = 1;
      while (i < rows[r].size() && column <= kScreenColumns) {
        const auto byte =
            Cp437FromCodePoint(NextUtf8(rows[r], i).value_or(0xFFFD));
        pc.screen.Put(static_cast<int>(r) + 1, column++,
                      Cell{byte.value_or('?')});
      }
    }
    SDL_Surface* painted = SDL_CreateRGBSurfaceWithFormat(
        0, kTextWidth, kTextHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    const auto image_of = [](SDL_Surface* s) {
      return PixelImage{s->pixels, s->w, s->h, s->pitch};
    };
    PaintDisplay(pc, {}, image_of(painted));
    for (const SDL_Point size :
         {SDL_Point{720, 540}, {960, 720}, {1440, 1080}, {2160, 1620}}) {
      SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(
          0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888);
      DisplayScaler scaler;
      scaler.Draw(image_of(painted), kTextWidth, kTextHeight, image_of(out));
      long lit = 0, blended = 0;
      for (int y = 0; y < size.y; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < size.x; ++x) {
          const std::uint32_t p = row[x] & 0xFFFFFF;
          if (p == 0) continue;
          ++lit;
          if (p != 0xAAAAAA) ++blended;
        }
      }
      SDL_FreeSurface(out);
      state.counters["blended_percent_" + std::to_string(size.x)] =
          lit > 0
              ? 100.0 * static_cast<double>(blended) / static_cast<double>(lit)
              : 0;
    }
    SDL_FreeSurface(painted);
  }
}
BENCHMARK(BM_BlendedTextPixels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ravinelo::testing

BENCHMARK_MAIN();

// The title picture drawn on a terminal, a pseudo-terminal whose other end is
// read as fast as the bytes come. One fade pass (the registers stepped, then
// the shipped picture drawn) in symbol mode and in sixel mode (cells of 8 x 16
// pixels), at 80 x 25 and on a large terminal of 240 x 67 cells, against the
// pass's time slot of 1000 ms / 64; and the whole paced fade at 80 x 25
// against its target of about one second. Figures are printed; a missed
// target does not fail the run.
#include <benchmark/benchmark.h>
#include <curses.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/display.h"
#include "platform/terminal/picture_renderer.h"
#include "support/paced_host.h"
#include "tests/support/scripted_host.h"
#include "title/title_picture.h"
#include "title/title_sequence.h"

namespace ravinelo {
namespace {

constexpr double kSlotMs =
    std::chrono::duration<double, std::milli>(kFadeDuration).count() /
    kFadePasses;

// An 80 x 25 pseudo-terminal with ncurses on it; a thread reads and counts
// whatever reaches the terminal side.
class PtyScreen {
 public:
  // `term` is what chafa sees in the environment; ncurses uses
  // xterm-256color either way.
  PtyScreen(const char* term, int columns, int rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_xpixel = static_cast<unsigned short>(columns * 8);
    size.ws_ypixel = static_cast<unsigned short>(rows * 16);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    reader_ = std::thread([this] {
      char buffer[65536];
      while (!stop_) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, 20) <= 0) continue;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) bytes_ += n;
      }
    });
    setenv("TERM", term, 1);
    unsetenv("COLORTERM");
    unsetenv("TMUX");
    unsetenv("STY");
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
    screen_ = newterm("xterm-256color", out_, in_);
    start_color();
    renderer_ = std::make_unique<PictureRenderer>(slave_, pairs_);
  }
  ~PtyScreen() {
    renderer_.reset();
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  bool ok() const { return screen_ != nullptr; }
  PictureRenderer& renderer() { return *renderer_; }
  long long bytes() const { return bytes_; }

 private:
  int master_ = -1, slave_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::atomic<long long> bytes_{0};
  ColourPairs pairs_;
  std::unique_ptr<PictureRenderer> renderer_;
};

const char* OutputName(PictureOutput output) {
  switch (output) {
    case PictureOutput::kKitty:
      return "kitty";
    case PictureOutput::kSixel:
      return "sixel";
    case PictureOutput::kIterm2:
      return "iterm2";
    case PictureOutput::kTrueColour:
      return "true colour symbols";
    case PictureOutput::kColours240:
      return "256-colour symbols";
    case PictureOutput::kColours16:
      return "16-colour symbols";
    case PictureOutput::kColours8:
      return "8-colour symbols";
    case PictureOutput::kMonochrome:
      return "monochrome symbols";
  }
  return "?";
}

// The shipped title picture in mode 13, as ShowPicture leaves it.
Pc TitlePc() {
  Pc pc;
  ScriptedHost host;
  SetDisplayMode(pc, 13);
  ShowPicture(pc, host, std::string(RAVINELO_SOURCE_DIR) + "/data/ravinelo");
  return pc;
}

// One fade pass drawn: the 64 passes of a fade in turn, from the picture's
// own colours, so every pass draws a changed picture.
void FadePassOnTerminal(benchmark::State& state, const char* term,
                        int columns = 80, int rows = 25) {
  PtyScreen screen(term, columns, rows);
  if (!screen.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  const Pc title = TitlePc();
  Pc pc = title;
  screen.renderer().Present(pc);
  int pass = 0;
  const long long bytes_before = screen.bytes();
  for (auto _ : state) {
    if (pass == kFadePasses) {
      state.PauseTiming();
      pc.colours = title.colours;
      pass = 0;
      state.ResumeTiming();
    }
    FadePass(pc.colours);
    screen.renderer().Present(pc);
    ++pass;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  state.counters["slot_ms"] = kSlotMs;
  state.counters["bytes_per_pass"] =
      benchmark::Counter(static_cast<double>(screen.bytes() - bytes_before) /
                         static_cast<double>(state.iterations()));
  state.SetLabel(OutputName(screen.renderer().output()));
}

void BM_FadePassSymbols80x25(benchmark::State& state) {
  FadePassOnTerminal(state, "xterm-256color");
}
BENCHMARK(BM_FadePassSymbols80x25)->Unit(benchmark::kMillisecond);

void BM_FadePassSixel80x25(benchmark::State& state) {
  FadePassOnTerminal(state, "foot");  // a terminal chafa knows for sixels
}
BENCHMARK(BM_FadePassSixel80x25)->Unit(benchmark::kMillisecond);

// A large terminal, 1920 x 1072 pixels: the picture is 1424 x 1056.
void BM_FadePassSixel240x67(benchmark::State& state) {
  FadePassOnTerminal(state, "foot", 240, 67);
}
BENCHMARK(BM_FadePassSixel240x67)->Unit(benchmark::kMillisecond);

void BM_FadePassSymbols240x67(benchmark::State& state) {
  FadePassOnTerminal(state, "xterm-256color", 240, 67);
}
BENCHMARK(BM_FadePassSymbols240x67)->Unit(benchmark::kMillisecond);

// FadeOut as the program runs it: passes drawn on the terminal, sleeps real.
void WholeFadeOnTerminal(benchmark::State& state, const char* term) {
  PtyScreen screen(term, 80, 25);
  if (!screen.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  testing::PacedHost host(
      [&screen](const Pc& pc) { screen.renderer().Present(pc); });
  const Pc title = TitlePc();
  for (auto _ : state) {
    state.PauseTiming();
    Pc pc = title;
    screen.renderer().Present(pc);
    state.ResumeTiming();
    FadeOut(pc, host);
  }
  state.counters["target_ms"] =
      std::chrono::duration<double, std::milli>(kFadeDuration).count();
  state.SetLabel(OutputName(screen.renderer().output()));
}

void BM_WholeFadeSymbols80x25(benchmark::State& state) {
  WholeFadeOnTerminal(state, "xterm-256color");
}
BENCHMARK(BM_WholeFadeSymbols80x25)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_WholeFadeSixel80x25(benchmark::State& state) {
  WholeFadeOnTerminal(state, "foot");
}
BENCHMARK(BM_WholeFadeSixel80x25)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
}  // namespace ravinelo

BENCHMARK_MAIN();

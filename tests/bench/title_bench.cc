// The title and its fade as a user sees them: the real program on a
// pseudo-terminal whose other end is read as fast as the bytes come, in each
// picture output and at three terminal sizes, and inside tmux. For each,
// three runs, their median with the lowest and highest:
//   - the fade: from the key that ends the title to the menu's first byte
//     (target 1.0 s +- 10 % at any size, +- 2 % at 500 x 150 in true
//     colour), with the pictures written to the terminal (64 of 64 passes,
//     fewer only where it cannot take them in time);
//   - the processor time of the fade, all threads (target at most 0.35 s at
//     80 x 25 and 1.0 s at 300 x 100);
//   - peak memory (target at most 12 MiB at any size up to 300 x 100);
//   - bytes per pass;
// and the processor time while the title waits for its key. The floor is the
// same fade with no picture drawn, where the program offers that.
// Figures are printed; a missed target does not fail the run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/pty_program.h"

namespace ravinelo::bench {
namespace {

using std::chrono::milliseconds;

constexpr int kRuns = 3;
constexpr char kMenuFirstLine[] = "Ravinelo Version";
constexpr char kMenuLastLine[] = "9. Poistu.";
// A pass's output ends in a pause before the next one; a gap this long in
// the output separates two passes.
constexpr auto kPassGap = std::chrono::microseconds(3000);

struct Mode {
  const char* name;
  std::map<std::string, std::string> environment;
  std::vector<std::string> arguments;
  bool tmux = false;
};

struct Run {
  double fade_seconds = -1;
  double processor_seconds = 0;
  double peak_mib = 0;
  int passes = 0;
  double bytes_per_pass = 0;
  double idle_processor_per_second = -1;
};

// The picture outputs, each chosen through the terminal's environment.
std::vector<Mode> Modes() {
  return {
      {"symbols, 256 colours", {{"TERM", "xterm-256color"}}, {"--picture=256"}},
      {"symbols, 16 colours", {{"TERM", "xterm-256color"}}, {"--picture=16"}},
      {"symbols, true colour", {{"TERM", "xterm-direct"}}, {}},
      {"sixel", {{"TERM", "mlterm"}}, {}},
      {"kitty", {{"TERM", "xterm-kitty"}}, {}},
      {"inside tmux (symbols)", {{"TERM", "xterm-256color"}}, {}, true},
      {"floor: no picture", {{"TERM", "xterm-256color"}}, {"--picture=none"}},
  };
}

// Passes in the fade's output (up to the menu): each picture ends in the
// attributes reset and the cursor home, which no other output writes so;
// inside tmux, which draws the pane its own way, bursts of output between
// pauses.
int CountPasses(const Received& got, std::size_t menu, bool tmux) {
  int passes = 0;
  if (!tmux) {
    constexpr std::string_view kPictureEnd = "\x1b[0m\x1b[1;1H";
    for (std::size_t at = got.bytes.find(kPictureEnd);
         at != std::string::npos && at < menu;
         at = got.bytes.find(kPictureEnd, at + 1)) {
      ++passes;
    }
    return passes;
  }
  Clock::time_point last{};
  for (const auto& [offset, time] : got.reads) {
    if (offset >= menu) break;
    if (passes == 0 || time - last > kPassGap) ++passes;
    last = time;
  }
  return passes;
}

PtyOptions OptionsFor(const Mode& mode, int columns, int rows,
                      const std::string& socket) {
  PtyOptions options;
  options.columns = columns;
  options.rows = rows;
  options.environment = mode.environment;
  if (mode.tmux) {
    // tmux's own client on the pseudo-terminal, the program in its pane.
    options.argv = {"/usr/bin/tmux",
                    "-L",
                    socket,
                    "-f",
                    "/dev/null",
                    "start-server",
                    ";",
                    "set",
                    "-g",
                    "default-terminal",
                    "tmux-256color",
                    ";",
                    "set",
                    "-g",
                    "status",
                    "off",
                    ";",
                    "new-session",
                    "exec " RAVINELO_BINARY};
  } else {
    options.argv = {RAVINELO_BINARY};
    options.argv.insert(options.argv.end(), mode.arguments.begin(),
                        mode.arguments.end());
  }
  return options;
}

Run OneRun(const Mode& mode, int columns, int rows, bool measure_idle) {
  Run run;
  const std::string socket = "ravinelo-bench-" + std::to_string(getpid());
  PtyProgram program(OptionsFor(mode, columns, rows, socket));
  if (!WaitForTitle(program)) return run;
  pid_t pid = program.pid();
  if (mode.tmux) {
    const std::string command =
        "/usr/bin/tmux -L " + socket + " display -p '#{pane_pid}' 2>/dev/null";
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
      int pane = 0;
      if (std::fscanf(pipe, "%d", &pane) == 1) pid = pane;
      pclose(pipe);
    }
  }
  if (measure_idle) {
    const double before = PtyProgram::ProcessorSecondsOf(pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    run.idle_processor_per_second =
        (PtyProgram::ProcessorSecondsOf(pid) - before) / 2;
  }
  const double processor_before = PtyProgram::ProcessorSecondsOf(pid);
  const auto key = Clock::now();
  program.Write(" ");
  const Received got = program.ReadUntil(kMenuLastLine, milliseconds(60000));
  run.processor_seconds =
      PtyProgram::ProcessorSecondsOf(pid) - processor_before;
  run.peak_mib = PtyProgram::PeakMemoryMiBOf(pid);
  const std::size_t menu = got.bytes.find(kMenuFirstLine);
  if (menu != std::string::npos) {
    run.fade_seconds =
        std::chrono::duration<double>(got.TimeOf(menu) - key).count();
    run.passes = CountPasses(got, menu, mode.tmux);
    if (run.passes > 0) {
      run.bytes_per_pass =
          static_cast<double>(menu) / static_cast<double>(run.passes);
    }
  }
  if (mode.tmux) {
    [[maybe_unused]] const int status = std::system(
        ("/usr/bin/tmux -L " + socket + " kill-server 2>/dev/null").c_str());
  }
  return run;
}

struct Range {
  double median, low, high;
};

template <typename Field>
Range RangeOf(const std::vector<Run>& runs, Field field) {
  std::vector<double> values;
  for (const Run& run : runs) values.push_back(run.*field);
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

void PrintRange(const char* format, Range range) {
  char text[64];
  std::snprintf(text, sizeof text, format, range.median, range.low, range.high);
  std::printf(" %-22s", text);
}

}  // namespace
}  // namespace ravinelo::bench

int main(int argc, char** argv) {
  using namespace ravinelo::bench;
  // An argument picks the outputs whose name begins with it.
  const std::string only = argc > 1 ? argv[1] : "";
  struct Size {
    int columns, rows;
  };
  // The largest only for the fade's time, in true colour.
  constexpr Size kSizes[] = {{80, 25}, {240, 67}, {300, 100}, {500, 150}};
  std::printf(
      "fade from the key to the menu's first byte; median (lowest-highest) "
      "of %d runs\n",
      kRuns);
  std::printf("%-24s %-8s %-22s %-22s %-22s %-16s %-14s %s\n", "output", "size",
              "fade_s", "cpu_s(all threads)", "peak_MiB", "passes",
              "bytes/pass", "idle_cpu_per_s");
  for (const Mode& mode : Modes()) {
    if (std::string_view(mode.name).substr(0, only.size()) != only) continue;
    for (const Size& size : kSizes) {
      if (mode.tmux && size.columns != 240) continue;
      if (size.columns == 500 &&
          std::string_view(mode.name) != "symbols, true colour") {
        continue;
      }
      std::vector<Run> runs;
      for (int i = 0; i < kRuns; ++i) {
        runs.push_back(OneRun(mode, size.columns, size.rows,
                              i == 0 && size.columns == 80));
      }
      if (RangeOf(runs, &Run::fade_seconds).low < 0) {
        std::printf("%-24s %3dx%-4d did not reach the menu\n", mode.name,
                    size.columns, size.rows);
        continue;
      }
      std::printf("%-24s %3dx%-4d", mode.name, size.columns, size.rows);
      PrintRange("%.3f (%.3f-%.3f)", RangeOf(runs, &Run::fade_seconds));
      PrintRange("%.2f (%.2f-%.2f)", RangeOf(runs, &Run::processor_seconds));
      PrintRange("%.1f (%.1f-%.1f)", RangeOf(runs, &Run::peak_mib));
      const Range passes = RangeOf(runs, &Run::passes);
      std::printf(" %-16s",
                  (std::to_string(static_cast<int>(passes.low)) + "-" +
                   std::to_string(static_cast<int>(passes.high)) + " of 64")
                      .c_str());
      std::printf(" %-14.0f", RangeOf(runs, &Run::bytes_per_pass).median);
      if (runs[0].idle_processor_per_second >= 0) {
        std::printf(" %.4f", runs[0].idle_processor_per_second);
      }
      std::printf("\n");
    }
  }
  std::printf(
      "targets: fade 0.9-1.1 s at any size and 0.98-1.02 s at 500x150 (64 "
      "passes, pictures left out only where the terminal cannot take them); "
      "cpu at most 0.35 s at 80x25 "
      "and 1.0 s at 300x100; peak at most 12 MiB up to 300x100\n");
  return 0;
}

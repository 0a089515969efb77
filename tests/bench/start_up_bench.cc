// Start-up as a user feels it, beside Debian's nano and chafa's own CLI in
// the same run:
//   - `--version`: from the spawn to the end of the process, wall time and
//     processor time (user and system, all threads), median and 99th
//     percentile of many runs; the floor is /bin/true.
//     Target: ravinelo's median within 1.5 x nano's.
//   - the first frame, for every picture mode at 80 x 25 and 200 x 60: from
//     the spawn to the last byte before the output pauses, the title picture
//     for ravinelo (its mode told by the environment, as a terminal of that
//     kind sets it), the same picture (docs/title.png) drawn by chafa's CLI
//     in the same mode, and the first screen of a name file for nano; each
//     over a pseudo-terminal that answers the device-attributes query at
//     once, one that answers 100 ms late (a distant link) and one that
//     never answers. The programs take turns, so that they share the
//     machine's moments.
//     Targets: ravinelo's median within 2 x nano's at 80 x 25 and ahead of
//     chafa's at both sizes, in all three terminals.
// Figures are printed; a missed target does not fail the run. An argument
// picks the picture modes whose name begins with it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/pty_program.h"

extern char** environ;

namespace ravinelo::bench {
namespace {

using std::chrono::milliseconds;

constexpr int kVersionRuns = 200;
constexpr int kFrameRuns = 15;
constexpr char kNano[] = "/usr/bin/nano";
constexpr char kChafa[] = "/usr/bin/chafa";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,";
constexpr std::string_view kCellSizeQuery = "\x1b[16t";
// The output has paused for this long: the frame is done.
constexpr auto kFrameQuiet = milliseconds(200);

struct Sample {
  std::vector<double> wall_ms, cpu_ms;
};

// One run of `argv` with standard output and error to /dev/null.
bool TimeOnce(const std::vector<std::string>& argv, Sample& sample) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.data()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid;
  const int error =
      posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  const auto end = Clock::now();
  sample.wall_ms.push_back(
      std::chrono::duration<double, std::milli>(end - start).count());
  sample.cpu_ms.push_back(
      (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// How the far side of the pseudo-terminal answers the queries.
struct Terminal {
  const char* name;
  std::optional<milliseconds> delay;  // none: never answers
};

// A picture mode: how a terminal of that kind tells it in the environment,
// what it answers, and chafa's options for the same.
struct Mode {
  const char* name;
  std::map<std::string, std::string> environment;
  std::vector<std::string> ravinelo_arguments;
  std::vector<std::string> chafa_arguments;  // none: chafa has no such mode
  bool kitty = false;                        // answers the kitty query
  const char* device_attributes = "\x1b[?62;1;6c";
};

std::vector<Mode> Modes() {
  return {
      {"kitty", {{"TERM", "xterm-kitty"}}, {}, {"-f", "kitty"}, true},
      {"sixel",
       {{"TERM", "mlterm"}},
       {},
       {"-f", "sixels"},
       false,
       "\x1b[?63;1;2;4;6;9;15;22c"},
      {"iterm",
       {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "iTerm.app"}},
       {},
       {"-f", "iterm"}},
      {"truecolor",
       {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}},
       {},
       {"-f", "symbols", "-c", "full"}},
      {"256",
       {{"TERM", "rxvt-unicode-256color"}},
       {},
       {"-f", "symbols", "-c", "240"}},
      {"16", {{"TERM", "xterm-16color"}}, {}, {"-f", "symbols", "-c", "16"}},
      {"8", {{"TERM", "xterm"}}, {}, {"-f", "symbols", "-c", "8"}},
      {"none", {{"TERM", "xterm-256color"}}, {"--picture=none"}, {}},
  };
}

// The time from the spawn to the last byte of the first frame, in ms;
// negative when nothing came.
double FirstFrameMs(const std::vector<std::string>& argv,
                    const std::map<std::string, std::string>& environment,
                    const Terminal& terminal, const Mode& mode, int columns,
                    int rows) {
  PtyOptions options;
  options.argv = argv;
  options.environment = environment;
  options.columns = columns;
  options.rows = rows;
  const auto start = Clock::now();
  PtyProgram program(options);
  // Each query is answered `delay` after it came, in the order asked.
  std::size_t searched = 0;
  std::vector<std::pair<Clock::time_point, std::string>> due;
  const auto tick = [&](const Received& got) {
    const auto now = Clock::now();
    if (terminal.delay && got.bytes.size() > searched) {
      const std::string_view fresh =
          std::string_view(got.bytes).substr(searched > 8 ? searched - 8 : 0);
      std::string answer;
      if (mode.kitty && fresh.find(kKittyQuery) != std::string_view::npos) {
        answer += "\x1b_Gi=31;OK\x1b\\";
      }
      if (fresh.find(kCellSizeQuery) != std::string_view::npos) {
        answer += "\x1b[6;16;8t";
      }
      if (fresh.find(kDeviceAttributesQuery) != std::string_view::npos) {
        answer += mode.device_attributes;
      }
      if (!answer.empty()) due.emplace_back(now + *terminal.delay, answer);
      searched = got.bytes.size();
    }
    while (!due.empty() && due.front().first <= now) {
      program.Write(due.front().second);
      due.erase(due.begin());
    }
  };
  const Received got = program.Converse(kFrameQuiet, milliseconds(10000), tick);
  if (got.reads.empty()) return -1;
  return std::chrono::duration<double, std::milli>(got.reads.back().second -
                                                   start)
      .count();
}

void Print(const char* what, const char* name, const std::vector<double>& v) {
  const Spread s = SpreadOf(v);
  std::printf("%-28s %-22s median %8.2f ms   p99 %8.2f ms   (%zu runs)\n", what,
              name, s.median, s.p99, v.size());
}

}  // namespace
}  // namespace ravinelo::bench

int main(int argc, char** argv) {
  using namespace ravinelo::bench;
  const std::string only = argc > 1 ? argv[1] : "";
  for (const char* peer : {kNano, kChafa}) {
    if (access(peer, X_OK) != 0) {
      std::printf("%s is not installed: no peer to compare with\n", peer);
      return 1;
    }
  }
  struct Program {
    const char* name;
    std::vector<std::string> argv;
  };
  const std::vector<Program> versions = {
      {"ravinelo --version", {RAVINELO_BINARY, "--version"}},
      {"nano --version", {kNano, "--version"}},
      {"floor: /bin/true", {"/bin/true"}},
  };
  if (only.empty()) {
    std::vector<Sample> samples(versions.size());
    for (int i = 0; i < kVersionRuns; ++i) {
      for (std::size_t k = 0; k < versions.size(); ++k) {
        if (!TimeOnce(versions[k].argv, samples[k])) {
          std::printf("%s failed\n", versions[k].name);
          return 1;
        }
      }
    }
    for (std::size_t k = 0; k < versions.size(); ++k) {
      Print("start to exit, wall", versions[k].name, samples[k].wall_ms);
      Print("start to exit, cpu", versions[k].name, samples[k].cpu_ms);
    }
    std::printf(
        "ravinelo --version / nano --version (wall medians): %.2f "
        "(target at most 1.5)\n\n",
        SpreadOf(samples[0].wall_ms).median /
            SpreadOf(samples[1].wall_ms).median);
  }

  const Terminal terminals[] = {
      {"answers at once", milliseconds(0)},
      {"answers 100 ms late", milliseconds(100)},
      {"never answers", std::nullopt},
  };
  struct Size {
    int columns, rows;
  };
  constexpr Size kSizes[] = {{80, 25}, {200, 60}};
  const std::string picture =
      std::string(RAVINELO_SOURCE_DIR) + "/docs/title.png";
  std::vector<Mode> modes;
  for (const Mode& mode : Modes()) {
    if (std::string_view(mode.name).substr(0, only.size()) == only) {
      modes.push_back(mode);
    }
  }
  std::printf(
      "first frame, from the spawn to the last byte before a pause of %lld "
      "ms; median and p99 of %d runs, ms\n",
      static_cast<long long>(kFrameQuiet.count()), kFrameRuns);
  std::printf("%-8s %-20s %-10s %-18s %-18s %-18s %s\n", "size", "terminal",
              "mode", "ravinelo", "chafa CLI", "nano", "ravinelo/nano, /chafa");
  bool failed = false;
  for (const Size& size : kSizes) {
    const std::string geometry =
        std::to_string(size.columns) + "x" + std::to_string(size.rows);
    for (const Terminal& terminal : terminals) {
      std::vector<std::vector<double>> ravinelo(modes.size()),
          chafa(modes.size());
      std::vector<double> nano;
      for (int run = 0; run < kFrameRuns; ++run) {
        for (std::size_t m = 0; m < modes.size(); ++m) {
          const Mode& mode = modes[m];
          std::vector<std::string> args = {RAVINELO_BINARY};
          args.insert(args.end(), mode.ravinelo_arguments.begin(),
                      mode.ravinelo_arguments.end());
          ravinelo[m].push_back(FirstFrameMs(args, mode.environment, terminal,
                                             mode, size.columns, size.rows));
          if (!mode.chafa_arguments.empty()) {
            args = {kChafa, "--size=" + geometry};
            args.insert(args.end(), mode.chafa_arguments.begin(),
                        mode.chafa_arguments.end());
            args.push_back(picture);
            chafa[m].push_back(FirstFrameMs(args, mode.environment, terminal,
                                            mode, size.columns, size.rows));
          }
        }
        nano.push_back(FirstFrameMs({kNano, "HORSES1.DAT"},
                                    {{"TERM", "xterm-256color"}}, terminal,
                                    modes.front(), size.columns, size.rows));
      }
      const Spread n = SpreadOf(nano);
      for (std::size_t m = 0; m < modes.size(); ++m) {
        const Spread r = SpreadOf(ravinelo[m]);
        const Spread c = SpreadOf(chafa[m]);
        char columns[3][32];
        std::snprintf(columns[0], sizeof columns[0], "%7.2f %8.2f", r.median,
                      r.p99);
        std::snprintf(columns[1], sizeof columns[1], "%7.2f %8.2f", c.median,
                      c.p99);
        std::snprintf(columns[2], sizeof columns[2], "%7.2f %8.2f", n.median,
                      n.p99);
        if (chafa[m].empty()) std::snprintf(columns[1], sizeof columns[1], "-");
        std::printf("%-8s %-20s %-10s %-18s %-18s %-18s %.2f", geometry.c_str(),
                    terminal.name, modes[m].name, columns[0], columns[1],
                    columns[2], r.median / n.median);
        if (!chafa[m].empty()) std::printf(", %.2f", r.median / c.median);
        std::printf("\n");
        for (const double ms : ravinelo[m]) failed = failed || ms < 0;
      }
    }
  }
  std::printf(
      "targets: ravinelo/nano at most 2 at 80x25; ravinelo/chafa below 1 at "
      "both sizes\n");
  if (failed) {
    std::printf("FAILED: a first frame of ravinelo never came\n");
    return 1;
  }
  return 0;
}

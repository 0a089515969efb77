// Start-up as a user feels it, beside Debian's nano in the same run:
//   - `--version`: from the spawn to the end of the process, wall time and
//     processor time (user and system, all threads), median and 99th
//     percentile of many runs; the floor is /bin/true.
//     Target: ravinelo's median within 1.5 x nano's.
//   - the first frame on an 80 x 25 pseudo-terminal (TERM xterm-256color):
//     from the start to the last byte before the output pauses, the title
//     picture for ravinelo and the first screen (of a name file) for nano.
//     The pseudo-terminal answers the device-attributes query as a plain
//     VT220 does at once (no sixel), so the figure is that of a terminal
//     that answers, not of the wait for one that never does.
//     Target: ravinelo's median within 2 x nano's.
// Figures are printed; a missed target does not fail the run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/pty_program.h"

extern char** environ;

namespace ravinelo::bench {
namespace {

using std::chrono::milliseconds;

constexpr int kVersionRuns = 200;
constexpr int kFrameRuns = 20;
constexpr char kNano[] = "/usr/bin/nano";
constexpr char kDeviceAttributesQuery[] = "\x1b[c";
constexpr char kVt220Attributes[] = "\x1b[?62;1;6c";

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

// The time from the start to the last byte of the first frame.
double FirstFrameMs(const std::vector<std::string>& argv, bool answer_queries) {
  PtyOptions options;
  options.argv = argv;
  options.environment = {{"TERM", "xterm-256color"}};
  const auto start = Clock::now();
  PtyProgram program(options);
  Received got;
  if (answer_queries) {
    got = program.ReadUntil(kDeviceAttributesQuery, milliseconds(10000));
    if (got.bytes.find(kDeviceAttributesQuery) == std::string::npos) return -1;
    program.Write(kVt220Attributes);
  }
  // The frame is done when nothing more has come for 300 ms.
  got = program.Drain(milliseconds(300), milliseconds(10000));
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

int main() {
  using namespace ravinelo::bench;
  if (access(kNano, X_OK) != 0) {
    std::printf("%s is not installed: no peer to compare with\n", kNano);
    return 1;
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
  // Interleaved, so that the programs share the machine's moments.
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
  const double version_ratio =
      SpreadOf(samples[0].wall_ms).median / SpreadOf(samples[1].wall_ms).median;
  std::printf(
      "ravinelo --version / nano --version (wall medians): %.2f "
      "(target at most 1.5)\n\n",
      version_ratio);

  std::vector<double> ravinelo_frame, nano_frame;
  for (int i = 0; i < kFrameRuns; ++i) {
    ravinelo_frame.push_back(FirstFrameMs({RAVINELO_BINARY}, true));
    nano_frame.push_back(FirstFrameMs({kNano, "HORSES1.DAT"}, false));
  }
  Print("first frame, 80x25", "ravinelo (title)", ravinelo_frame);
  Print("first frame, 80x25", "nano (HORSES1.DAT)", nano_frame);
  std::printf(
      "ravinelo's first frame / nano's first screen (medians): %.2f "
      "(target at most 2)\n",
      SpreadOf(ravinelo_frame).median / SpreadOf(nano_frame).median);
  return 0;
}

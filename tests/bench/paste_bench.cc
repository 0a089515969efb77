// Text pasted into a reply: 10 MB of letters written to a pseudo-terminal of
// 80 x 25 as fast as it takes them, then Enter, until the answer to the Enter
// shows. Three readers of the same terminal in one run:
//   floor   `cat` in raw mode: the rate of the terminal itself,
//   peer    a minimal ncurses program reading every key with wget_wch,
//   program the real binary at its main menu (the reply keeps 255 bytes and
//           refuses the rest with the bell).
// Per paste: wall time (the benchmark's time), MB/s, processor time of the
// reader during the paste (all threads) and, for the peer and the program,
// its peak resident memory (target
// for the program: under 32 MB). Median and 99th percentile over the
// repetitions.
#include <benchmark/benchmark.h>
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/pty_program.h"

namespace {

namespace fs = std::filesystem;
using ravinelo::bench::Clock;

constexpr std::size_t kPasteBytes = 10 << 20;
constexpr char kPeerFlag[] = "--ncurses-reader";
std::string g_self;  // this program, started again as the peer
// The program measured: the build's own, or the one named by --program=.
std::string g_program = RAVINELO_BINARY;

// The peer: reads keys with ncurses until Enter, then says so.
int RunNcursesReader() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  mvaddstr(0, 0, "ready");
  refresh();
  wint_t key = 0;
  while (wget_wch(stdscr, &key) != ERR && key != '\r') {
  }
  mvaddstr(0, 0, "done");
  refresh();
  wget_wch(stdscr, &key);  // alive until measured and ended
  endwin();
  return 0;
}

using ravinelo::bench::PtyProgram;

struct Paste {
  double seconds = 0;
  double cpu_seconds = 0;
  double peak_mib = 0;
  bool ok = false;
  std::string fault;  // why not, when not ok
};

// A reader that takes no byte and writes none for this long has stalled;
// one that has not answered by the deadline is too slow to measure.
constexpr auto kStall = std::chrono::seconds(30);
constexpr auto kDeadline = std::chrono::seconds(300);

// The faults of the benchmarks that failed, printed at the end.
std::vector<std::string> g_failures;

// Runs `argv` on a new pseudo-terminal in `dir`; writes the paste once
// `ready` shows, then Enter, and waits for `answer`. With `title`, a space
// ends the title picture once the first output has gone quiet.
Paste Measure(const std::vector<std::string>& argv, const fs::path& dir,
              std::string_view ready, std::string_view answer, bool title) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& arg : argv)
      args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  Paste paste;
  if (pid < 0) return paste;
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  const std::string letters = [] {
    std::string text(kPasteBytes, 'a');
    for (std::size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char>('a' + i % 26);
    return text;
  }();
  std::string seen;
  std::size_t written = 0;
  bool started = false;
  bool sent_enter = false;
  Clock::time_point start;
  Clock::time_point last_output;
  Clock::time_point last_progress = Clock::now();
  const auto deadline = Clock::now() + kDeadline;
  while (true) {
    const auto now = Clock::now();
    const auto megabytes = [&] {
      char text[64];
      std::snprintf(text, sizeof text, "%.1f of %.1f MB",
                    static_cast<double>(written) / (1 << 20),
                    static_cast<double>(kPasteBytes) / (1 << 20));
      return std::string(text);
    };
    if (now - last_progress > kStall) {
      paste.fault = "the reader took and wrote nothing for " +
                    std::to_string(kStall.count()) + " s, " + megabytes() +
                    " pasted";
      break;
    }
    if (now > deadline) {
      paste.fault = "no answer within " + std::to_string(kDeadline.count()) +
                    " s, " + megabytes() + " pasted";
      break;
    }
    started = started || seen.find(ready) != std::string::npos;
    pollfd fd{
        master,
        static_cast<short>(POLLIN | (started && !sent_enter ? POLLOUT : 0)), 0};
    if (poll(&fd, 1, 100) < 0 && errno != EINTR) {
      paste.fault = std::string("poll: ") + std::strerror(errno);
      break;
    }
    if (title && !seen.empty() &&
        Clock::now() - last_output > std::chrono::milliseconds(300)) {
      [[maybe_unused]] const ssize_t space = write(master, " ", 1);
      title = false;
    }
    if (fd.revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[65536];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        last_output = last_progress = Clock::now();
        // Only what follows the paste's start is looked at for the answer;
        // before it, enough to find `ready`.
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.size() > (1 << 16)) seen.erase(0, seen.size() - (1 << 15));
      }
      if (n < 0 && errno != EAGAIN) {
        // The reader has ended; for the floor that is its answer.
        paste.ok = sent_enter && answer.empty();
        if (!paste.ok) paste.fault = "the reader ended before the answer";
        if (paste.ok) {
          paste.seconds =
              std::chrono::duration<double>(Clock::now() - start).count();
        }
        break;
      }
    }
    if (sent_enter && !answer.empty() &&
        seen.find(answer) != std::string::npos) {
      paste.seconds =
          std::chrono::duration<double>(Clock::now() - start).count();
      paste.cpu_seconds += PtyProgram::ProcessorSecondsOf(pid);
      paste.peak_mib = PtyProgram::PeakMemoryMiBOf(pid);
      paste.ok = true;
      break;
    }
    if (started && !sent_enter && (fd.revents & POLLOUT)) {
      if (written == 0) {
        start = Clock::now();
        paste.cpu_seconds = -PtyProgram::ProcessorSecondsOf(pid);
        seen.clear();
      }
      const ssize_t n =
          write(master, letters.data() + written,
                std::min<std::size_t>(letters.size() - written, 1 << 16));
      if (n > 0) {
        written += static_cast<std::size_t>(n);
        last_progress = Clock::now();
      }
      if (written == letters.size()) {
        [[maybe_unused]] const ssize_t enter = write(master, "\r", 1);
        sent_enter = true;
      }
    }
  }
  // The reader's own figures, all its threads, from its end.
  kill(pid, SIGKILL);
  rusage usage{};
  wait4(pid, nullptr, 0, &usage);
  close(master);
  if (answer.empty()) {  // the floor has ended: its whole time
    paste.cpu_seconds =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) /
            1e6;
  }
  return paste;
}

// A working directory with the shipped files.
fs::path WorkDir() {
  static const fs::path dir = [] {
    std::string pattern =
        (fs::temp_directory_path() / "ravinelo-paste-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return fs::path();
    for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                             "ravinelo.pal", "ravinelo.kuv"}) {
      fs::copy_file(fs::path(RAVINELO_SOURCE_DIR) / "data" / name,
                    fs::path(pattern) / name);
    }
    return fs::path(pattern);
  }();
  return dir;
}

void Report(benchmark::State& state, std::string_view who,
            const std::vector<std::string>& argv, std::string_view ready,
            std::string_view answer, bool title = false) {
  double cpu = 0;
  double peak = 0;
  for (auto _ : state) {
    const Paste paste = Measure(argv, WorkDir(), ready, answer, title);
    if (!paste.ok) {
      g_failures.push_back(std::string(who) + ": " + paste.fault);
      state.SkipWithError(paste.fault.c_str());
      break;
    }
    state.SetIterationTime(paste.seconds);
    cpu += paste.cpu_seconds;
    peak = std::max(peak, paste.peak_mib);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * kPasteBytes));
  state.counters["cpu_s"] =
      benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["peak_MiB"] = peak;
}

void BM_PasteFloorCat(benchmark::State& state) {
  // Raw mode, then read everything; the answer is its end.
  Report(state, "the floor (cat)",
         {"/bin/sh", "-c",
          "stty raw -echo; echo ready; exec head -c " +
              std::to_string(kPasteBytes) + " >/dev/null"},
         "ready", "");
}

void BM_PastePeerNcurses(benchmark::State& state) {
  Report(state, "the ncurses peer", {g_self, kPeerFlag}, "ready", "done");
}

void BM_PasteProgram(benchmark::State& state) {
  Report(state, "the program", {g_program}, "Poistu", "Redo from start", true);
  state.counters["target_peak_MiB"] = 32;
}

// One paste per repetition, five repetitions: median and 99th percentile.
void Register(const char* name, void (*paste)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, paste)
      ->Iterations(1)
      ->Repetitions(5)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->ComputeStatistics("p99",
                          [](const std::vector<double>& values) {
                            return ravinelo::bench::SpreadOf(values).p99;
                          })
      ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kPeerFlag) == 0)
    return RunNcursesReader();
  g_self = fs::canonical("/proc/self/exe").string();
  constexpr std::string_view kProgramFlag = "--program=";
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).starts_with(kProgramFlag)) {
      g_program = argv[i] + kProgramFlag.size();
    }
  }
  Register("BM_PasteFloorCat", BM_PasteFloorCat);
  Register("BM_PastePeerNcurses", BM_PastePeerNcurses);
  Register("BM_PasteProgram", BM_PasteProgram);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(WorkDir(), ignored);
  for (const std::string& failure : g_failures) {
    std::printf("FAILED: %s\n", failure.c_str());
  }
  return g_failures.empty() ? 0 : 1;
}

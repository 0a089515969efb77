// What the terminal host sends to a terminal, measured on a pseudo-terminal
// running the real program at the main menu:
//   - bytes for one character typed into a reply (target: at most 48),
//   - bytes for the menu drawn again after choice 1, where only the
//     alternative changes (target: at most 160), beside a full repaint of the
//     same screen (the repaint after a resize, about 2,300),
//   - time from a key written to the terminal to the first byte of its echo
//     (target: under 1 ms).
// Figures are printed; a missed target does not fail the run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The program on the master side of a pseudo-terminal of 80 x 25.
class PtyProgram {
 public:
  PtyProgram() {
    std::string pattern =
        (fs::temp_directory_path() / "ravinelo-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    const fs::path data = fs::path(RAVINELO_SOURCE_DIR) / "data";
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(data, ignored)) {
      if (entry.is_regular_file()) {
        fs::copy_file(entry.path(), dir_ / entry.path().filename(), ignored);
      }
    }
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      execl(RAVINELO_BINARY, RAVINELO_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  ~PtyProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Drain(milliseconds(50), milliseconds(500));
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  bool running() const { return pid_ > 0; }
  bool at_menu = false;

  void Write(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Reads until no byte has come for `quiet`, at most `limit` in all.
  std::string Drain(milliseconds quiet, milliseconds limit) const {
    std::string out;
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(quiet.count())) <= 0) break;
      char buffer[65536];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  // Time until the first byte comes back, then the rest of the update.
  std::string Reply(double* seconds_to_first_byte) const {
    const auto start = Clock::now();
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, 2000) <= 0) return {};
    if (seconds_to_first_byte != nullptr) {
      *seconds_to_first_byte =
          std::chrono::duration<double>(Clock::now() - start).count();
    }
    return Drain(milliseconds(20), milliseconds(2000));
  }

  void Resize(unsigned short rows, unsigned short columns) const {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Brings the program to its main menu: a key ends the title picture when
  // there is one. True when the menu shows.
  bool ReachMenu() {
    std::string seen;
    const auto end = Clock::now() + milliseconds(10000);
    bool key_sent = false;
    while (Clock::now() < end) {
      seen += Drain(milliseconds(300), milliseconds(3000));
      if (seen.find("Poistu") != std::string::npos) {
        Drain(milliseconds(100), milliseconds(1000));
        return true;
      }
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;  // ended before its menu
        return false;
      }
      if (!key_sent) {
        Write(" ");
        key_sent = true;
      }
    }
    return false;
  }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  int master_ = -1;
};

// One program for all the benchmarks, ended when the run ends.
PtyProgram& Program() {
  static const auto program = [] {
    auto p = std::make_unique<PtyProgram>();
    p->at_menu = p->running() && p->ReachMenu();
    return p;
  }();
  return *program;
}

// One character typed into the menu reply, then removed again (the removal
// is not counted).
void BM_BytesPerTypedCharacter(benchmark::State& state) {
  PtyProgram& program = Program();
  if (!program.at_menu)
    state.SkipWithError("the program did not reach its menu");
  std::size_t bytes = 0;
  for (auto _ : state) {
    program.Write("5");
    bytes += program.Reply(nullptr).size();
    state.PauseTiming();
    program.Write("\x7f");
    program.Reply(nullptr);
    state.ResumeTiming();
  }
  state.counters["bytes"] = benchmark::Counter(
      static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.counters["target"] = 48;
}
BENCHMARK(BM_BytesPerTypedCharacter)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The menu drawn again after choice 1: the Enter of the reply "1".
void BM_BytesPerMenuRedraw(benchmark::State& state) {
  PtyProgram& program = Program();
  if (!program.at_menu)
    state.SkipWithError("the program did not reach its menu");
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    program.Write("1");
    program.Reply(nullptr);
    state.ResumeTiming();
    program.Write("\r");
    bytes += program.Reply(nullptr).size();
  }
  state.counters["bytes"] = benchmark::Counter(
      static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.counters["target"] = 160;
}
BENCHMARK(BM_BytesPerMenuRedraw)->Iterations(6)->Unit(benchmark::kMillisecond);

// Baseline: the same menu repainted whole, as after a resize.
void BM_BytesPerFullRepaint(benchmark::State& state) {
  PtyProgram& program = Program();
  if (!program.at_menu)
    state.SkipWithError("the program did not reach its menu");
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    program.Resize(25, 81);
    program.Reply(nullptr);
    state.ResumeTiming();
    program.Resize(25, 80);
    bytes += program.Reply(nullptr).size();
  }
  state.counters["bytes"] = benchmark::Counter(
      static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BytesPerFullRepaint)->Iterations(3)->Unit(benchmark::kMillisecond);

// From a key written to the terminal to the first byte of its echo; the
// reported time is that latency.
void BM_KeyToEchoLatency(benchmark::State& state) {
  PtyProgram& program = Program();
  if (!program.at_menu)
    state.SkipWithError("the program did not reach its menu");
  bool type = true;
  double worst = 0;
  for (auto _ : state) {
    program.Write(type ? "5" : "\x7f");
    type = !type;
    double seconds = 0;
    program.Reply(&seconds);
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
  }
  state.counters["worst_us"] = worst * 1e6;
  state.counters["target_us"] = 1000;
}
BENCHMARK(BM_KeyToEchoLatency)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// What the terminal host sends to a terminal, measured on a pseudo-terminal
// running the real program at the main menu:
//   - bytes for one character typed into a reply (target: at most 48),
//   - bytes for the menu drawn again after choice 1, where only the
//     alternative changes (target: at most 160), beside a full repaint of the
//     same screen (the repaint after a resize, about 2,300),
//   - time from a key written to the terminal to the first byte of its echo
//     (target: under 1 ms),
//   - processor time while the title picture waits for a key (target: under
//     8 ms in each 500 ms), beside a process that only sleeps (the floor) and
//     the program waiting at its menu (the peer).
// Figures are printed; a missed target does not fail the run. Each is
// measured on two terminal types, one with and one without erasing in the
// background colour. The Time column of the byte counts is only the quiet
// period that ends each update, not a figure.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The program on the master side of a pseudo-terminal of 80 x 25.
class PtyProgram {
 public:
  explicit PtyProgram(const char* term) {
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
      setenv("TERM", term, 1);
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
  pid_t pid() const { return pid_; }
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
    return Drain(milliseconds(15), milliseconds(2000));
  }

  void Resize(unsigned short rows, unsigned short columns) const {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Ends the title picture: once the program has drawn it and gone quiet,
  // a key ends its wait (the fade follows).
  void DismissTitle() {
    seen_ += Drain(milliseconds(300), milliseconds(3000));
    Write(" ");
  }

  // Waits for the main menu. True when it shows.
  bool ReachMenu() {
    const auto end = Clock::now() + milliseconds(10000);
    while (Clock::now() < end) {
      if (seen_.find("Poistu") != std::string::npos) {
        Drain(milliseconds(100), milliseconds(1000));
        return true;
      }
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;  // ended before its menu
        return false;
      }
      seen_ += Drain(milliseconds(300), milliseconds(3000));
    }
    return false;
  }

 private:
  fs::path dir_;
  std::string seen_;  // output before the menu
  pid_t pid_ = -1;
  int master_ = -1;
};

// The terminals measured: one that erases in the current background colour
// (bce) and one that does not, where blank cells cost bytes of their own.
constexpr const char* kTerminals[] = {"xterm-256color", "tmux-256color"};

// One program per terminal for all the benchmarks, ended when the run ends.
PtyProgram& Program(benchmark::State& state) {
  static std::unique_ptr<PtyProgram> programs[std::size(kTerminals)];
  if (!programs[0]) {
    // All start together, so that their title fades overlap.
    for (std::size_t i = 0; i < std::size(kTerminals); ++i) {
      programs[i] = std::make_unique<PtyProgram>(kTerminals[i]);
    }
    for (auto& program : programs) {
      if (program->running()) program->DismissTitle();
    }
    for (auto& program : programs) {
      program->at_menu = program->running() && program->ReachMenu();
    }
  }
  const auto index = static_cast<std::size_t>(state.range(0));
  state.SetLabel(kTerminals[index]);
  return *programs[index];
}

// Counts, per iteration, the bytes the program sends in answer to
// `measured`; what `before` and `after` cause is not counted.
void CountReplyBytes(benchmark::State& state,
                     const std::function<void(PtyProgram&)>& before,
                     const std::function<void(PtyProgram&)>& measured,
                     const std::function<void(PtyProgram&)>& after) {
  PtyProgram& program = Program(state);
  if (!program.at_menu)
    state.SkipWithError("the program did not reach its menu");
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (before) {
      before(program);
      program.Reply(nullptr);
    }
    state.ResumeTiming();
    measured(program);
    bytes += program.Reply(nullptr).size();
    state.PauseTiming();
    if (after) {
      after(program);
      program.Reply(nullptr);
    }
    state.ResumeTiming();
  }
  state.counters["bytes"] = benchmark::Counter(
      static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// One character typed into the menu reply, then removed again (the removal
// is not counted).
void BM_BytesPerTypedCharacter(benchmark::State& state) {
  CountReplyBytes(
      state, nullptr, [](PtyProgram& p) { p.Write("5"); },
      [](PtyProgram& p) { p.Write("\x7f"); });
  state.counters["target"] = 48;
}
BENCHMARK(BM_BytesPerTypedCharacter)
    ->DenseRange(0, 1)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The menu drawn again after choice 1: the Enter of the reply "1".
void BM_BytesPerMenuRedraw(benchmark::State& state) {
  CountReplyBytes(
      state, [](PtyProgram& p) { p.Write("1"); },
      [](PtyProgram& p) { p.Write("\r"); }, nullptr);
  state.counters["target"] = 160;
}
BENCHMARK(BM_BytesPerMenuRedraw)
    ->DenseRange(0, 1)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

// Baseline: the same menu repainted whole, as after a resize.
void BM_BytesPerFullRepaint(benchmark::State& state) {
  CountReplyBytes(
      state, [](PtyProgram& p) { p.Resize(25, 81); },
      [](PtyProgram& p) { p.Resize(25, 80); }, nullptr);
}
BENCHMARK(BM_BytesPerFullRepaint)
    ->DenseRange(0, 1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// From a key written to the terminal to the first byte of its echo; the
// reported time is that latency.
void BM_KeyToEchoLatency(benchmark::State& state) {
  PtyProgram& program = Program(state);
  if (!program.at_menu)
    state.SkipWithError("the program did not reach its menu");
  bool type = true;
  std::vector<double> times;
  for (auto _ : state) {
    program.Write(type ? "5" : "\x7f");
    type = !type;
    double seconds = 0;
    program.Reply(&seconds);
    state.SetIterationTime(seconds);
    times.push_back(seconds);
  }
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2] * 1e6;
    state.counters["worst_us"] = times.back() * 1e6;
  }
  state.counters["target_us"] = 1000;
}
BENCHMARK(BM_KeyToEchoLatency)
    ->DenseRange(0, 1)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Processor time of every thread of process `pid` so far, in seconds (the
// scheduler's nanosecond count, finer than the clock ticks of /proc/pid/stat).
double ProcessorSeconds(pid_t pid) {
  std::error_code error;
  long long nanoseconds = 0;
  const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
  for (const auto& task : fs::directory_iterator(tasks, error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long on_cpu = 0;
    if (schedstat >> on_cpu) nanoseconds += on_cpu;
  }
  return static_cast<double>(nanoseconds) * 1e-9;
}

// Processor time, in milliseconds, of each process of `pids` in each 500 ms
// of waiting; output is read meanwhile, so no process is held up by a full
// terminal.
void CountWaitingTime(benchmark::State& state, const PtyProgram& waiting,
                      const std::vector<pid_t>& pids,
                      std::vector<std::vector<double>>& used) {
  used.assign(pids.size(), {});
  for (auto _ : state) {
    std::vector<double> before;
    for (pid_t pid : pids) before.push_back(ProcessorSeconds(pid));
    waiting.Drain(milliseconds(500), milliseconds(500));
    for (std::size_t i = 0; i < pids.size(); ++i) {
      used[i].push_back((ProcessorSeconds(pids[i]) - before[i]) * 1e3);
    }
  }
}

void Report(benchmark::State& state, const std::string& name,
            std::vector<double> times) {
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  state.counters[name + "_median_ms"] = times[times.size() / 2];
  state.counters[name + "_p99_ms"] =
      times[std::min(times.size() - 1, times.size() * 99 / 100)];
}

// The title picture drawn and waiting for its key: the wait blocks in the
// host, so it should cost no more than a process that only sleeps.
void BM_TitleWaitProcessorTime(benchmark::State& state) {
  PtyProgram& peer = Program(state);
  PtyProgram title(kTerminals[state.range(0)]);
  if (!title.running() || !peer.at_menu) {
    state.SkipWithError("the program did not start");
    return;
  }
  title.Drain(milliseconds(300), milliseconds(3000));  // the picture is drawn
  const pid_t floor = fork();
  if (floor == 0) {
    pause();
    _exit(0);
  }
  std::vector<std::vector<double>> used;
  CountWaitingTime(state, title, {title.pid(), floor, peer.pid()}, used);
  kill(floor, SIGKILL);
  waitpid(floor, nullptr, 0);
  Report(state, "title", used[0]);
  Report(state, "floor", used[1]);
  Report(state, "menu", used[2]);
  state.counters["target_ms"] = 8;
}
BENCHMARK(BM_TitleWaitProcessorTime)
    ->Arg(0)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// A program on the far side of a pseudo-terminal, for benchmarks that measure
// what a user of a terminal would feel: every byte is read from the
// terminal's side as it arrives, with the moment it arrived, and the
// program's processor time (all its threads) and peak memory are read from
// /proc.
#ifndef RAVINELO_TESTS_BENCH_PTY_PROGRAM_H_
#define RAVINELO_TESTS_BENCH_PTY_PROGRAM_H_

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ravinelo::bench {

using Clock = std::chrono::steady_clock;

struct PtyOptions {
  std::vector<std::string> argv;  // argv[0] is the program's path
  int columns = 80;
  int rows = 25;
  // Pixel size of one cell, as a terminal that shows pictures reports it.
  int cell_width = 8;
  int cell_height = 16;
  // The environment is only LANG, LC_ALL, PATH, HOME and these.
  std::map<std::string, std::string> environment;
  // Working directory: a new temporary one holding a copy of data/ when
  // empty.
  std::filesystem::path directory;
};

// Bytes as they came, each piece with the moment it was read.
struct Received {
  std::string bytes;
  // (offset into bytes, time) of every read.
  std::vector<std::pair<std::size_t, Clock::time_point>> reads;

  // When the byte at `offset` arrived.
  Clock::time_point TimeOf(std::size_t offset) const;
};

class PtyProgram {
 public:
  explicit PtyProgram(const PtyOptions& options);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  void Write(std::string_view bytes) const;
  // Reads until nothing has come for `quiet`, at most `limit` in all.
  Received Drain(std::chrono::microseconds quiet,
                 std::chrono::milliseconds limit) const;
  // Reads as Drain does, until nothing has come for `quiet` or the program
  // has closed the terminal, calling `tick` with what has come so far after
  // every read and at least every millisecond: a terminal that answers what
  // it is sent, when it chooses.
  Received Converse(std::chrono::microseconds quiet,
                    std::chrono::milliseconds limit,
                    const std::function<void(const Received&)>& tick) const;
  // Reads until `text` has come (or `limit` has passed).
  Received ReadUntil(std::string_view text,
                     std::chrono::milliseconds limit) const;
  // Waits for the first byte and returns how long it took (negative after
  // `limit`); the bytes read go to `bytes`.
  std::chrono::duration<double> FirstByte(std::chrono::milliseconds limit,
                                          std::string* bytes) const;

  void Resize(int columns, int rows) const;

  // User and system processor time of the whole process, all its threads,
  // ended ones included (seconds).
  double ProcessorSeconds() const { return ProcessorSecondsOf(pid_); }
  static double ProcessorSecondsOf(pid_t pid);
  // Peak resident memory (VmHWM) in MiB.
  double PeakMemoryMiB() const { return PeakMemoryMiBOf(pid_); }
  static double PeakMemoryMiBOf(pid_t pid);

 private:
  std::filesystem::path own_directory_;
  pid_t pid_ = -1;
  int master_ = -1;
};

// The program's title up to its menu: waits until the title has been drawn
// and the output has gone quiet.
bool WaitForTitle(const PtyProgram& program);
// Dismisses the title and reads up to the menu's last item.
bool ReachMenu(PtyProgram& program);

// Median and 99th percentile of a sample.
struct Spread {
  double median = 0;
  double p99 = 0;
};
Spread SpreadOf(std::vector<double> values);

}  // namespace ravinelo::bench

#endif  // RAVINELO_TESTS_BENCH_PTY_PROGRAM_H_

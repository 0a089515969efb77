/*
 * Starts a program on a new pseudo-terminal in a directory of its own and plays the terminal's
 * side: it writes keys, collects output with arrival times, and changes the window size. The
 * constructor forks the child, and the destructor ends and reaps it. The reading methods consume
 * the same stream and differ in what ends them, so bytes taken by one are gone for the next.
 * Processor time and peak memory come from /proc by process id. Free functions build on this to
 * reach the title and menu and to summarise samples.
 */
#include "bench/pty_program.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ravinelo::bench {
namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The pixel size covers the whole window, not one cell: 100 x 30 cells of 8 x 16 give 800 x 480.
winsize SizeOf(int columns, int rows, int cell_width, int cell_height) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_xpixel = static_cast<unsigned short>(columns * cell_width);
  size.ws_ypixel = static_cast<unsigned short>(rows * cell_height);
  return size;
}

}  // namespace

// Each entry of reads holds the offset of a read's first byte and its time, in rising order, so
// the last entry not past the offset is the read that brought it. With reads at 0, 100 and 250,
// offset 120 gets the time of the second. An offset beyond the end gets the last read's time.
Clock::time_point Received::TimeOf(std::size_t offset) const {
  auto it = std::upper_bound(
      reads.begin(), reads.end(), offset,
      [](std::size_t value, const auto& read) { return value < read.first; });
  if (it == reads.begin()) return reads.empty() ? Clock::now() : it->second;
  return std::prev(it)->second;
}

PtyProgram::PtyProgram(const PtyOptions& options) {
  fs::path directory = options.directory;
  if (directory.empty()) {
    std::string pattern =
        (fs::temp_directory_path() / "ravinelo-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    own_directory_ = directory = pattern;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(
             fs::path(RAVINELO_SOURCE_DIR) / "data", ignored)) {
      fs::copy_file(entry.path(), directory / entry.path().filename(), ignored);
    }
  }
  // Names that a failed save or a signal keeps go into the program's own
  // folder, not the user's state folder.
  std::vector<std::string> environment = {
      "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
      "XDG_STATE_HOME=" + (directory / ".state").string()};
  // The environment is built from nothing, so a TMUX or STY set around the benchmark does not
  // reach the program unless the options name it.
  for (const char* name : {"PATH", "HOME"}) {
    if (const char* value = std::getenv(name)) {
      environment.push_back(std::string(name) + "=" + value);
    }
  }
  for (const auto& [name, value] : options.environment) {
    environment.push_back(name + "=" + value);
  }
  // These pointers refer into options.argv and environment, so neither may change before execve.
  // Building them ahead of the fork leaves the child only chdir and execve to do.
  std::vector<char*> argv, envp;
  for (const std::string& arg : options.argv) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  for (const std::string& entry : environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  envp.push_back(nullptr);
  winsize size = SizeOf(options.columns, options.rows, options.cell_width,
                        options.cell_height);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    // No PATH search takes place: argv[0] must be a path, and a relative one is resolved in the
    // new directory.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

PtyProgram::~PtyProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Reading on lets a program that still writes while ending finish, instead of blocking on a
    // full terminal buffer.
    Drain(milliseconds(50), milliseconds(500));
    // Zero here means the child still runs; after SIGKILL the wait may block. The directory is
    // removed only once the child is reaped.
    if (waitpid(pid_, nullptr, WNOHANG) != pid_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (master_ >= 0) close(master_);
  std::error_code ignored;
  if (!own_directory_.empty()) fs::remove_all(own_directory_, ignored);
}

void PtyProgram::Write(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The quiet time starts afresh with each read, while the limit caps the whole call. ppoll is used
// because poll counts whole milliseconds; a quiet time of 2,000 microseconds becomes 0 s and
// 2,000,000 ns.
Received PtyProgram::Drain(microseconds quiet, milliseconds limit) const {
  Received got;
  const auto end = Clock::now() + limit;
  char buffer[1 << 16];
  while (Clock::now() < end) {
    const auto left = std::min<microseconds>(
        quiet, std::chrono::duration_cast<microseconds>(end - Clock::now()));
    timespec wait{static_cast<time_t>(left.count() / 1000000),
                  static_cast<long>(left.count() % 1000000 * 1000)};
    pollfd fd{master_, POLLIN, 0};
    if (ppoll(&fd, 1, &wait, nullptr) <= 0) break;
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    // Must come before the append, while the size is still the offset of this read's first byte;
    // TimeOf depends on it.
    got.reads.emplace_back(got.bytes.size(), Clock::now());
    got.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// Calls tick after each wait of at most about 1 ms, with or without new output, so that tick can
// act on a pause too. Only output resets the quiet time.
Received PtyProgram::Converse(
    microseconds quiet, milliseconds limit,
    const std::function<void(const Received&)>& tick) const {
  Received got;
  const auto end = Clock::now() + limit;
  auto last = Clock::now();
  char buffer[1 << 16];
  while (Clock::now() < end && Clock::now() - last < quiet) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, 1) > 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      last = Clock::now();
      got.reads.emplace_back(got.bytes.size(), last);
      got.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    tick(got);
  }
  return got;
}

// Silence does not end this one, only the text, the limit or a failed read. The result may lack
// the text or run past it, so callers look for it themselves.
Received PtyProgram::ReadUntil(std::string_view text,
                               milliseconds limit) const {
  Received got;
  const auto end = Clock::now() + limit;
  char buffer[1 << 16];
  std::size_t searched = 0;
  while (Clock::now() < end) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, 50) <= 0) continue;
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    got.reads.emplace_back(got.bytes.size(), Clock::now());
    got.bytes.append(buffer, static_cast<std::size_t>(n));
    if (got.bytes.find(text, searched) != std::string::npos) break;
    // Steps back by the text's length to catch a match split between two reads: with 10 characters
    // sought and 100 bytes held, the next search starts at 90.
    searched =
        got.bytes.size() > text.size() ? got.bytes.size() - text.size() : 0;
  }
  return got;
}

// The clock starts here, so call it straight after Write. A timeout gives -1, which callers must
// leave out of their samples.
std::chrono::duration<double> PtyProgram::FirstByte(milliseconds limit,
                                                    std::string* bytes) const {
  const auto start = Clock::now();
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(limit.count())) <= 0) {
    return std::chrono::duration<double>(-1);
  }
  // Taken before the read, so that copying the bytes is not counted.
  const auto arrived = Clock::now();
  char buffer[1 << 16];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0 && bytes != nullptr) {
    bytes->append(buffer, static_cast<std::size_t>(n));
  }
  return arrived - start;
}

void PtyProgram::Resize(int columns, int rows) const {
  winsize size = SizeOf(columns, rows, 8, 16);
  ioctl(master_, TIOCSWINSZ, &size);
}

double PtyProgram::ProcessorSecondsOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)),
                   std::istreambuf_iterator<char>());
  // Fields after the command name in parentheses; utime and stime are the
  // 14th and 15th fields of the line.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // The command name may itself hold spaces or parentheses, hence the last one. Skipping it and
  // the space after it makes field 3 the first read.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number >= 14) ticks += std::stod(field);
  }
  // At 100 ticks a second, 150 user and 50 system ticks give 2 s.
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double PtyProgram::PeakMemoryMiBOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      // The kernel gives this peak in kB, so 20480 becomes 20 MiB.
      return std::stod(line.substr(6)) / 1024.0;
    }
  }
  return 0;
}

bool WaitForTitle(const PtyProgram& program) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  std::size_t seen = 0;
  while (Clock::now() < end) {
    const Received got = program.Drain(milliseconds(300), milliseconds(3000));
    seen += got.bytes.size();
    // A silent spell before the first output is only a slow start; after output, it means the
    // picture is complete.
    if (got.bytes.empty() && seen > 0) return true;
  }
  return false;
}

bool ReachMenu(PtyProgram& program) {
  if (!WaitForTitle(program)) return false;
  program.Write(" ");
  const Received got = program.ReadUntil("9. Poistu.", milliseconds(20000));
  program.Drain(milliseconds(100), milliseconds(1000));
  return got.bytes.find("9. Poistu.") != std::string::npos;
}

Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const auto at = [&](double fraction) {
    // Nearest rank, counted from zero: of 5 values the median is index 2 (2.5 rounded up, less 1)
    // and the 99th percentile index 4, the largest.
    const auto index = static_cast<std::size_t>(
        std::ceil(fraction * static_cast<double>(values.size())) - 1);
    return values[std::min(index, values.size() - 1)];
  };
  return {at(0.5), at(0.99)};
}

}  // namespace ravinelo::bench

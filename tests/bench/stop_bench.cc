// How soon SIGTERM ends the real program on a pseudo-terminal: in the middle
// of loading a name file that is a tebibyte of NUL bytes (a sparse file,
// read through without end, since dropped NULs do not count toward the field
// limit), against the floor of the same program waiting for a key at its
// menu. Time from the signal to the process's end, median and 99th
// percentile over the rounds, and the loading program's processor time (all
// threads) before the signal, which shows that the read was going on.
// Target: the load ends within 100 ms of the signal. Figures are printed; a
// missed target does not fail the run.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/pty_program.h"

namespace ravinelo::bench {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr int kRounds = 15;

// Whether `pid` has ended (a zombie, not yet reaped).
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() &&
         line[close + 2] == 'Z';
}

// The seconds from SIGTERM to the end of `program`; negative when it did
// not end within 5 s.
double StopSeconds(const PtyProgram& program) {
  const auto signalled = Clock::now();
  kill(program.pid(), SIGTERM);
  while (Clock::now() - signalled < std::chrono::seconds(5)) {
    if (Ended(program.pid())) {
      return std::chrono::duration<double>(Clock::now() - signalled).count();
    }
    program.Drain(std::chrono::microseconds(100), milliseconds(1));
  }
  return -1;
}

fs::path Folder(bool sparse) {
  const fs::path folder =
      fs::temp_directory_path() / ("ravinelo-stop-" + std::to_string(getpid()) +
                                   (sparse ? "-sparse" : "-plain"));
  fs::create_directories(folder);
  for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                           "ravinelo.pal", "ravinelo.kuv"}) {
    fs::copy_file(fs::path(RAVINELO_SOURCE_DIR) / "data" / name, folder / name,
                  fs::copy_options::overwrite_existing);
  }
  if (sparse) {
    const int fd =
        open((folder / "HORSES1.DAT").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0) {
      if (ftruncate(fd, off_t{1} << 40) != 0) std::perror("ftruncate");
      close(fd);
    }
  }
  return folder;
}

}  // namespace
}  // namespace ravinelo::bench

int main() {
  using namespace ravinelo::bench;
  const fs::path plain = Folder(false), sparse = Folder(true);
  std::vector<double> at_menu, loading, loading_cpu;
  for (int round = 0; round < kRounds; ++round) {
    PtyOptions options;
    options.argv = {RAVINELO_BINARY};
    options.environment = {{"TERM", "xterm-256color"}};
    options.directory = plain;
    {
      PtyProgram program(options);
      if (ReachMenu(program)) at_menu.push_back(StopSeconds(program));
    }
    options.directory = sparse;
    {
      PtyProgram program(options);
      if (!WaitForTitle(program)) continue;
      program.Write(" ");
      // The fade takes about a second; the load then reads on.
      const auto until = Clock::now() + milliseconds(1800);
      while (Clock::now() < until) {
        program.Drain(std::chrono::microseconds(1000), milliseconds(50));
      }
      loading_cpu.push_back(program.ProcessorSeconds());
      loading.push_back(StopSeconds(program));
    }
  }
  fs::remove_all(plain);
  fs::remove_all(sparse);
  const Spread menu = SpreadOf(at_menu), load = SpreadOf(loading),
               cpu = SpreadOf(loading_cpu);
  std::printf("SIGTERM to the end of the process, %d rounds\n", kRounds);
  std::printf("  %-44s %9s %9s\n", "", "median_ms", "p99_ms");
  std::printf("  %-44s %9.1f %9.1f\n", "waiting at the menu (floor)",
              menu.median * 1e3, menu.p99 * 1e3);
  std::printf("  %-44s %9.1f %9.1f\n", "loading a 1 TiB sparse name file",
              load.median * 1e3, load.p99 * 1e3);
  std::printf("  processor time before the signal (all threads): %.2f s\n",
              cpu.median);
  std::printf("  target: loading ends within 100 ms of the signal\n");
  return 0;
}

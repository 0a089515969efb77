// Export and import of all 120 names by the real binary, as a user runs
// them from a shell, beside `cat` of the three name files (the floor: a
// process that reads the same bytes and nothing more):
//   - cat HORSES1.DAT HORSES2.DAT HORSES3.DAT > /dev/null
//   - ravinelo --version: the program's start alone (its libraries loaded)
//   - ravinelo --export DIR > /dev/null
//   - ravinelo --import=FILE DIR with the table exported, which changes
//     nothing and writes nothing
//   - ravinelo --import=FILE DIR with a table that changes all 120 names,
//     which saves the three files (two such tables in turn)
// Wall time and processor time (user and system, all threads, from wait4)
// of each run, median and 99th percentile over the same rounds, taken in
// turn so that a change in the machine's load falls on all alike.
// Target: the export and the unchanged import take at most 2 ms of
// processor time (median) beyond the program's start; figures are printed,
// a missed target does not fail the run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/pty_program.h"

extern char** environ;

namespace ravinelo::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 300;

struct Contender {
  std::string name;
  std::vector<std::vector<std::string>> commands;  // taken in turn
  std::vector<double> wall_ms;
  std::vector<double> processor_ms;
};

// Runs `argv` with standard output to /dev/null; adds its times.
bool RunOnce(const std::vector<std::string>& argv, Contender& contender) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid;
  const int spawned =
      posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage = {};
  if (::wait4(pid, &status, 0, &usage) != pid) return false;
  const auto end = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s: exit status %d\n", contender.name.c_str(),
                 status);
    return false;
  }
  contender.wall_ms.push_back(
      std::chrono::duration<double, std::milli>(end - start).count());
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 +
           static_cast<double>(t.tv_usec) / 1e3;
  };
  contender.processor_ms.push_back(ms(usage.ru_utime) + ms(usage.ru_stime));
  return true;
}

std::string Slurp(const std::vector<std::string>& argv) {
  std::string command;
  for (const std::string& arg : argv) command += "'" + arg + "' ";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
      text.append(buffer, count);
    }
    ::pclose(pipe);
  }
  return text;
}

// `table` with every name given `suffix` (the last field of each row
// after the header).
std::string Renamed(const std::string& table, const std::string& suffix) {
  std::string out;
  std::size_t start = 0;
  bool header = true;
  while (start < table.size()) {
    std::size_t end = table.find('\n', start);
    if (end == std::string::npos) end = table.size();
    std::string line = table.substr(start, end - start);
    if (!header && !line.empty()) line += suffix;
    out += line + "\n";
    header = false;
    start = end + 1;
  }
  return out;
}

}  // namespace
}  // namespace ravinelo::bench

int main() {
  using namespace ravinelo::bench;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") +
                        "/ravinelo-exchange-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  // The changing imports work in a folder of their own, so that the others
  // always find the shipped names.
  const fs::path races = dir / "races";
  const fs::path renamed = dir / "renamed";
  std::vector<std::string> files;
  for (const fs::path& folder : {races, renamed}) {
    fs::create_directory(folder);
    for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"}) {
      fs::copy_file(fs::path(RAVINELO_SOURCE_DIR) / "data" / name,
                    folder / name);
      if (folder == races) files.push_back((folder / name).string());
    }
  }
  const std::string binary = RAVINELO_BINARY;
  // TSV, so that a suffix goes after the name's last glyph.
  const std::string table =
      Slurp({binary, "--export", "--format=tsv", races.string()});
  if (table.empty()) return 1;
  const fs::path same = dir / "same.tsv";
  const fs::path changed[2] = {dir / "changed-a.tsv", dir / "changed-b.tsv"};
  std::ofstream(same, std::ios::binary) << table;
  std::ofstream(changed[0], std::ios::binary) << Renamed(table, " A");
  std::ofstream(changed[1], std::ios::binary) << Renamed(table, " B");

  std::vector<Contender> contenders;
  contenders.push_back({"cat of the three files (floor)",
                        {{"/bin/cat", files[0], files[1], files[2]}},
                        {},
                        {}});
  contenders.push_back({"ravinelo --version (the start alone)",
                        {{binary, "--version"}},
                        {},
                        {}});
  contenders.push_back(
      {"ravinelo --export", {{binary, "--export", races.string()}}, {}, {}});
  contenders.push_back({"ravinelo --import, nothing changed",
                        {{binary, "--import=" + same.string(), races.string()}},
                        {},
                        {}});
  contenders.push_back(
      {"ravinelo --import, 120 names changed (3 saves)",
       {{binary, "--import=" + changed[0].string(), renamed.string()},
        {binary, "--import=" + changed[1].string(), renamed.string()}},
       {},
       {}});
  for (int round = 0; round < kRounds; ++round) {
    for (Contender& contender : contenders) {
      const auto& commands = contender.commands;
      if (!RunOnce(commands[round % commands.size()], contender)) return 1;
    }
  }
  std::printf("%d runs each, folder %s\n", kRounds, dir.c_str());
  std::printf("%-48s %21s %21s\n", "", "wall ms (med / p99)",
              "processor ms (med / p99)");
  const Spread floor_cpu = SpreadOf(contenders[0].processor_ms);
  const Spread floor_wall = SpreadOf(contenders[0].wall_ms);
  for (const Contender& contender : contenders) {
    const Spread wall = SpreadOf(contender.wall_ms);
    const Spread cpu = SpreadOf(contender.processor_ms);
    std::printf(
        "%-48s %9.2f / %9.2f %9.2f / %9.2f   (x%.1f wall, x%.1f "
        "processor, of the floor's medians)\n",
        contender.name.c_str(), wall.median, wall.p99, cpu.median, cpu.p99,
        wall.median / floor_wall.median, cpu.median / floor_cpu.median);
  }
  const double start = SpreadOf(contenders[1].processor_ms).median;
  for (int i : {2, 3}) {
    const double beyond = SpreadOf(contenders[i].processor_ms).median - start;
    std::printf(
        "%s: %.2f ms of processor time beyond the start, target "
        "2 ms: %s\n",
        contenders[i].name.c_str(), beyond, beyond <= 2 ? "met" : "MISSED");
  }
  fs::remove_all(dir);
  return 0;
}

// The real binary's export and import as cron or a pipe runs them: no
// terminal, no TERM, nothing but PATH in the environment. A round trip of
// every byte, a folder called export, the table named from where the program
// was started, faults of the table and of the name files on standard error,
// a full standard output, SIGTERM during the saves.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/name_records.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFiles[] = {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"};

struct ShellRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the shell command `script` in `dir` with only PATH set, standard
// input from /dev/null unless the script says otherwise; "$R" is the binary.
ShellRun Shell(const fs::path& dir, const std::string& script) {
  const fs::path out = dir / ".out";
  const fs::path err = dir / ".err";
  const CommandResult result = RunCommand(
      {"env", "-i", "PATH=/usr/bin:/bin", "R=" + RavineloBinary(), "sh", "-c",
       "cd '" + dir.string() + "' && { " + script + " ; } >'" + out.string() +
           "' 2>'" + err.string() + "' </dev/null"});
  ShellRun run{result.status, ReadBytes(out), ReadBytes(err)};
  fs::remove(out);
  fs::remove(err);
  return run;
}

std::vector<std::string> Contents(const fs::path& dir) {
  std::vector<std::string> contents;
  for (const char* file : kFiles) contents.push_back(ReadBytes(dir / file));
  return contents;
}

std::vector<long> ModifiedTimes(const fs::path& dir) {
  std::vector<long> times;
  for (const char* file : kFiles) {
    struct stat st = {};
    ::stat((dir / file).c_str(), &st);
    times.push_back(st.st_mtim.tv_sec * 1'000'000'000L + st.st_mtim.tv_nsec);
  }
  return times;
}

// 40 names of every byte a name can hold (0x01 to 0xFF without the double
// quote and 0x1A), each turned by its own amount.
std::vector<std::string> EveryByteNames(int alternative) {
  std::string bytes;
  for (int byte = 1; byte <= 0xFF; ++byte) {
    if (byte != '"' && byte != 0x1A) bytes += static_cast<char>(byte);
  }
  std::vector<std::string> names;
  for (int slot = 0; slot < 40; ++slot) {
    std::rotate(bytes.begin(), bytes.begin() + alternative * 3 + slot,
                bytes.end());
    names.push_back(bytes);
  }
  return names;
}

TEST(NameExchangeE2eTest, RoundTripOfEveryByteThroughAPipe) {
  ScratchDir scratch;
  // The folder is called export: the command line stays options and DIR.
  const fs::path dir = scratch.path() / "export";
  fs::create_directory(dir);
  for (int i = 0; i < 3; ++i) {
    WriteBytes(dir / kFiles[i], OneLineRecord(EveryByteNames(i + 1)));
  }
  const std::vector<std::string> every = Contents(dir);
  for (const char* format : {"", " --format=tsv"}) {
    SCOPED_TRACE(format);
    const std::vector<long> times = ModifiedTimes(dir);
    const ShellRun unchanged =
        Shell(scratch.path(), std::string("\"$R\" --export") + format +
                                  " export | \"$R\" "
                                  "--import=- export");
    EXPECT_EQ(unchanged.status, 0) << unchanged.err;
    EXPECT_EQ(unchanged.out, "");
    EXPECT_EQ(unchanged.err, "no name changed: nothing written\n");
    EXPECT_EQ(Contents(dir), every);
    EXPECT_EQ(ModifiedTimes(dir), times);
  }
  // Exported from the files of every byte, imported over plain names in
  // another folder: the same bytes, from a table named relative to where
  // the program starts, not to DIR.
  ASSERT_EQ(Shell(scratch.path(), "\"$R\" --export export > table.csv").status,
            0);
  const fs::path plain = scratch.path() / "plain";
  fs::create_directory(plain);
  for (const char* file : kFiles) {
    WriteBytes(plain / file, OneLineRecord(NumberedNames("Nimi")));
  }
  const ShellRun imported =
      Shell(scratch.path(), "\"$R\" --import=table.csv plain");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(Contents(plain), every);
  EXPECT_EQ(scratch.Entries(),
            (std::set<std::string>{"export", "plain", "table.csv"}));
}

TEST(NameExchangeE2eTest, FaultsGoToStandardErrorWithStatusOne) {
  ScratchDir scratch;
  const fs::path dir = scratch.path() / "races";
  fs::create_directory(dir);
  for (const char* file : kFiles) {
    WriteBytes(dir / file, OneLineRecord(NumberedNames("Nimi")));
  }
  WriteBytes("bad.csv",
             "alternative,race,horse,name\r\n"
             "1,1,1,Hyv\xC3\xA4\r\n"
             "1,1,9,Huono\r\n"
             "2,1,1,\"Iso \"\"V\"\"\"\r\n");
  const std::vector<std::string> before = Contents(dir);
  const ShellRun bad = Shell(scratch.path(), "\"$R\" --import=bad.csv races");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "bad.csv:3: unknown horse '9' (1 to 8)\n"
            "bad.csv:4: a name cannot hold a double quote\n");
  EXPECT_EQ(Contents(dir), before);

  const ShellRun dry =
      Shell(scratch.path(),
            "printf 'alternative,race,horse,name\\n1,1,1,Uusi\\n' "
            "| \"$R\" --import=- --dry-run races");
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out,
            "HORSES1.DAT Junttila, race 1, horse 1: \"Nimi 1\" \xE2\x86\x92 "
            "\"Uusi\"\n");
  EXPECT_EQ(Contents(dir), before);

  const ShellRun full =
      Shell(scratch.path(), "\"$R\" --export races >/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "ravinelo: standard output: No space left on device\n");

  // A file-size limit of one block (512 bytes) fails the save of a file
  // that a name of 250 bytes makes longer than that.
  const ShellRun limited =
      Shell(scratch.path(),
            "ulimit -f 1; printf 'alternative,race,horse,name\\n"
            "1,1,1," +
                std::string(250, 'x') + "\\n' | \"$R\" --import=- races");
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, "ravinelo: HORSES1.DAT: File too large\n");
  EXPECT_EQ(Contents(dir), before);
  EXPECT_EQ(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);

  // A table whose name holds an escape byte is named escaped, and so is a
  // field quoted from it.
  WriteBytes("bad\x1b[2J.csv", "alternative,race,horse,name\n\x1b[31m,1,1,x\n");
  const ShellRun escaped = Shell(
      scratch.path(), "\"$R\" --import=\"$(printf 'bad\\033[2J.csv')\" races");
  EXPECT_EQ(escaped.status, 1);
  EXPECT_EQ(escaped.err,
            "bad\\e[2J.csv:2: unknown alternative '\\e[31m' (1 to 3)\n");

  const ShellRun missing =
      Shell(scratch.path(), "\"$R\" --import=none.csv races");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "ravinelo: none.csv: No such file or directory\n");

  // A file the editor would stop on stops both, with the editor's reason.
  WriteBytes(dir / "HORSES2.DAT",
             OneLineRecord(std::vector<std::string>(39, "x")));
  for (const char* command :
       {"\"$R\" --export races", "\"$R\" --import=bad.csv races",
        "\"$R\" --import=bad.csv --dry-run races"}) {
    SCOPED_TRACE(command);
    const ShellRun stopped = Shell(scratch.path(), command);
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(stopped.out, "");
    EXPECT_EQ(stopped.err, "ravinelo: HORSES2.DAT: Input past end of file\n");
  }
}

TEST(NameExchangeE2eTest, SigtermDuringTheSavesEndsAfterTheLastOne) {
  ScratchDir scratch;
  const fs::path dir = scratch.path() / "races";
  fs::create_directory(dir);
  std::string table = "alternative,race,horse,name\n";
  std::vector<std::string> expected;
  for (int alternative = 1; alternative <= 3; ++alternative) {
    WriteBytes(dir / kFiles[alternative - 1],
               OneLineRecord(NumberedNames("Vanha")));
    std::vector<std::string> names = NumberedNames("Vanha");
    names[0] = "Uusi " + std::to_string(alternative);
    table += std::to_string(alternative) + ",1,1," + names[0] + "\n";
    expected.push_back(OneLineRecord(names));
  }
  WriteBytes("new.csv", table);
  // The first file the import makes in the folder is the temporary file of
  // its first save: SIGTERM goes out as soon as it appears.
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
  const std::string binary = RavineloBinary();
  const std::string import = "--import=new.csv";
  const std::string folder = dir.string();
  char* argv[] = {const_cast<char*>(binary.c_str()),
                  const_cast<char*>(import.c_str()),
                  const_cast<char*>(folder.c_str()), nullptr};
  pid_t pid;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
  char events[4096];
  ASSERT_GT(::read(watch, events, sizeof events), 0);
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(watch);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(Contents(dir), expected);
}

TEST(NameExchangeE2eTest, HelpShowsBoth) {
  ScratchDir scratch;
  const ShellRun help = Shell(scratch.path(), "\"$R\" --help");
  EXPECT_EQ(help.status, 0);
  for (const char* text :
       {"ravinelo --export [--format=FORMAT] [--user-folder | DIR]",
        "ravinelo --import=FILE [--dry-run] [--as-is] [--user-folder | DIR]",
        "--format=FORMAT", "--dry-run", "--as-is",
        "ravinelo --import=names.csv races"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace ravinelo::testing

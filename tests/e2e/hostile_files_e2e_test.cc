// Files that would hang or break the real program, on a real terminal (tmux,
// 80 x 25): a FIFO or a link to /dev/zero in place of a name file or the
// palette file, files locked by another program, a file-size limit, a name
// too long to be saved, and a link that another user planted. Each stops
// with its report and exit status 1, and leaves the files as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kDeadline{8000};
constexpr const char* kSamples[] = {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                                    "ravinelo.pal", "ravinelo.kuv"};

std::regex Report(const std::string& message) {
  return std::regex(message +
                    " in module RAVINELO at address [0-9A-F]{4}:[0-9A-F]{4}");
}

std::set<std::string> Entries(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Another program holding a whole-file lock for writing on a file: a child
// process that takes the lock, says so, and keeps it until it is ended.
class LockHolder {
 public:
  enum class Kind { kFlock, kRecordLock };

  LockHolder(const std::filesystem::path& file, Kind kind) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const int fd = ::open(file.c_str(), O_RDWR);
      bool locked = false;
      if (kind == Kind::kFlock) {
        locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      } else {
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        locked = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
      }
      const char answer = locked ? 'y' : 'n';
      [[maybe_unused]] const auto written = ::write(ready[1], &answer, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    locked_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  ~LockHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

class HostileFilesE2eTest : public ::testing::Test {
 protected:
  // The shipped samples, with `skip` left out.
  static void CopySamples(TmuxSession& tmux, std::string_view skip = {}) {
    for (const char* name : kSamples) {
      if (name != skip) tmux.CopyDataFile(name);
    }
  }

  // Starts the program and, once the title picture shows, dismisses it.
  static void StartPastTitle(TmuxSession& tmux,
                             TmuxSession::Options options = {}) {
    tmux.Start(options);
    ASSERT_TRUE(tmux.WaitForChange(std::vector<std::string>(25), kDeadline))
        << tmux.Capture();
    tmux.SendText(" ");
  }

  static void Answer(TmuxSession& tmux, std::string_view utf8) {
    tmux.SendText(utf8);
    tmux.SendKeys({"Enter"});
  }

  // Expects the report of `message` on the screen, then the end with status
  // 1 after a key.
  static void ExpectReportAndExit(TmuxSession& tmux,
                                  const std::string& message) {
    ASSERT_TRUE(tmux.WaitForText("Hit any key to return to system", kDeadline))
        << tmux.Capture();
    EXPECT_TRUE(std::regex_search(tmux.Capture(), Report(message)))
        << tmux.Capture();
    tmux.SendText("x");
    EXPECT_EQ(tmux.WaitForExit(kDeadline), 1) << tmux.Capture();
  }

  // Saves alternative 1 from the menu with 8 and Enter.
  static void SaveFirstAlternative(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.WaitForText("Poistu", kDeadline)) << tmux.Capture();
    Answer(tmux, "8");
    ASSERT_TRUE(tmux.WaitForText("Tallenna k[A]ikki", kDeadline))
        << tmux.Capture();
    Answer(tmux, "");
  }
};

// A file that is no regular file: a FIFO, where a read would wait for a
// writer forever, or a link to /dev/zero, which never ends.
enum class Unreadable { kFifo, kLinkToDevZero };

class UnreadableFileTest : public HostileFilesE2eTest,
                           public ::testing::WithParamInterface<Unreadable> {
 protected:
  // Puts the unreadable file in place of `name`, beside the other samples.
  void PlantInPlaceOf(const char* name) {
    CopySamples(tmux_, name);
    const auto path = tmux_.work_dir() / name;
    if (GetParam() == Unreadable::kFifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", path);
    }
  }

  TmuxSession tmux_;
};

TEST_P(UnreadableFileTest, NameFileIsRefusedWith75) {
  ASSERT_NO_FATAL_FAILURE(PlantInPlaceOf("HORSES3.DAT"));
  StartPastTitle(tmux_);
  ExpectReportAndExit(tmux_, "Path/File access error");
}

TEST_P(UnreadableFileTest, PaletteFileIsRefusedWith75) {
  ASSERT_NO_FATAL_FAILURE(PlantInPlaceOf("ravinelo.pal"));
  // The palette is read in the graphics mode, where the report does not
  // show; the key wait follows it, and the report line stays in the shell
  // once the program has ended.
  tmux_.Start();
  std::optional<int> status;
  for (int tries = 0; tries < 40 && !status; ++tries) {
    tmux_.SendText("x");
    status = tmux_.WaitForExit(milliseconds(200));
  }
  EXPECT_EQ(status, 1) << tmux_.Capture();
  EXPECT_TRUE(
      std::regex_search(tmux_.Capture(), Report("Path/File access error")))
      << tmux_.Capture();
  EXPECT_TRUE(tmux_.TerminalStateAfterExit().IsAsFound());
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFileTest,
                         ::testing::Values(Unreadable::kFifo,
                                           Unreadable::kLinkToDevZero),
                         [](const ::testing::TestParamInfo<Unreadable>& info) {
                           return info.param == Unreadable::kFifo
                                      ? "Fifo"
                                      : "LinkToDevZero";
                         });

// Another program's lock of either kind on a name file.
class LockedNameFileTest
    : public HostileFilesE2eTest,
      public ::testing::WithParamInterface<LockHolder::Kind> {};

TEST_P(LockedNameFileTest, StopsTheLoadWith70) {
  TmuxSession tmux;
  CopySamples(tmux);
  const LockHolder other(tmux.work_dir() / "HORSES2.DAT", GetParam());
  ASSERT_TRUE(other.locked());
  StartPastTitle(tmux);
  ExpectReportAndExit(tmux, "Permission denied");
}

TEST_P(LockedNameFileTest, StopsTheSaveWith70Unchanged) {
  TmuxSession tmux;
  CopySamples(tmux);
  StartPastTitle(tmux);
  // Race 1, horse 1 renamed, so that a save would change the file.
  ASSERT_TRUE(tmux.WaitForText("Poistu", kDeadline)) << tmux.Capture();
  Answer(tmux, "2");
  ASSERT_TRUE(tmux.WaitForText("1. hevonen", kDeadline)) << tmux.Capture();
  Answer(tmux, "Uusi Nimi");
  for (int horse = 2; horse <= 8; ++horse) Answer(tmux, "");
  const auto before = tmux.ReadFile("HORSES1.DAT");
  const auto entries = Entries(tmux.work_dir());
  const LockHolder other(tmux.work_dir() / "HORSES1.DAT", GetParam());
  ASSERT_TRUE(other.locked());
  SaveFirstAlternative(tmux);
  ExpectReportAndExit(tmux, "Permission denied");
  EXPECT_EQ(tmux.ReadFile("HORSES1.DAT"), before);
  EXPECT_EQ(Entries(tmux.work_dir()), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LockedNameFileTest,
    ::testing::Values(LockHolder::Kind::kFlock, LockHolder::Kind::kRecordLock),
    [](const ::testing::TestParamInfo<LockHolder::Kind>& info) {
      return info.param == LockHolder::Kind::kFlock ? "Flock" : "RecordLock";
    });

// A name file that another user replaces by a link to a file of the user's
// own after the load: the save is refused with 75, the shell line names the
// link and why, and the file the link leads to stays as it was.
TEST_F(HostileFilesE2eTest, LinkPlantedByAnotherUserIsNotFollowed) {
  TmuxSession tmux;
  CopySamples(tmux);
  const std::string aliases = "alias ls='ls -F'\n";
  tmux.WriteFile("aliases", aliases);
  StartPastTitle(tmux);
  ASSERT_TRUE(tmux.WaitForText("Poistu", kDeadline)) << tmux.Capture();
  const std::filesystem::path name = tmux.work_dir() / "HORSES1.DAT";
  std::filesystem::remove(name);
  std::filesystem::create_symlink(tmux.work_dir() / "aliases", name);
  // The user nobody, who owns neither the link nor the folder.
  ASSERT_EQ(::lchown(name.c_str(), 65534, 65534), 0);
  SaveFirstAlternative(tmux);
  ExpectReportAndExit(tmux, "Path/File access error");
  std::string shell = tmux.Capture();
  std::erase(shell, '\n');
  EXPECT_NE(shell.find("ravinelo: HORSES1.DAT: a symbolic link of user "),
            std::string::npos)
      << tmux.Capture();
  EXPECT_NE(shell.find("not followed"), std::string::npos) << tmux.Capture();
  EXPECT_EQ(tmux.ReadFile("aliases"), aliases);
}

TEST_F(HostileFilesE2eTest, SaveBeyondTheFileSizeLimitIsDiskFull) {
  TmuxSession tmux;
  CopySamples(tmux, "HORSES1.DAT");
  // 40 names of 30 bytes: 1,321 bytes, more than a limit of one block (512
  // or 1,024 bytes, as the shell counts them).
  std::string record;
  for (int slot = 0; slot < 40; ++slot) {
    std::string name = "Hevonen " + std::to_string(slot);
    name.resize(30, '.');
    record += (slot == 0 ? "\"" : ",\"") + name + "\"";
  }
  record += "\r\n";
  tmux.WriteFile("HORSES1.DAT", record);
  const auto entries = Entries(tmux.work_dir());
  TmuxSession::Options options;
  options.program = "sh -c \"ulimit -f 1 && exec '" + RavineloBinary() + "'\"";
  StartPastTitle(tmux, options);
  SaveFirstAlternative(tmux);
  ExpectReportAndExit(tmux, "Disk full");
  EXPECT_EQ(tmux.ReadFile("HORSES1.DAT"), record);
  EXPECT_EQ(Entries(tmux.work_dir()), entries);  // no temporary file left
  EXPECT_TRUE(tmux.TerminalStateAfterExit().IsAsFound());
}

TEST_F(HostileFilesE2eTest, NameTooLongToReadBackIsNotSaved) {
  TmuxSession tmux;
  CopySamples(tmux, "HORSES1.DAT");
  // Unquoted, 32,766 bytes read as a name; quoted, with its opening quote,
  // they would reach the field limit and not read back.
  std::string record = std::string(32'766, 'N');
  for (int slot = 1; slot < 40; ++slot) record += ",\"h\"";
  record += "\r\n";
  tmux.WriteFile("HORSES1.DAT", record);
  const auto entries = Entries(tmux.work_dir());
  StartPastTitle(tmux);
  SaveFirstAlternative(tmux);
  ExpectReportAndExit(tmux, "Illegal function call");
  EXPECT_TRUE(tmux.ReadFile("HORSES1.DAT") == record);
  EXPECT_EQ(Entries(tmux.work_dir()), entries);
}

}  // namespace
}  // namespace ravinelo::testing

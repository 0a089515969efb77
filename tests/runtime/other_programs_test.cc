// A name file that another program changes or holds locked meanwhile: a
// save keeps the other program's version beside the file and notes it for
// the end, and a lock held for a moment is waited for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "names/name_table.h"
#include "runtime/file_versions.h"
#include "runtime/stops.h"
#include "support/name_records.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::FatalErrorOf;
using testing::NumberedNames;
using testing::OneLineRecord;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

NameTable TableOf(const std::vector<std::string>& names) {
  NameTable table;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    table.Replace(1, slot, names[slot]);
  }
  return table;
}

const std::string kNote =
    "HORSES1.DAT had been changed by another program since it was read; its "
    "version is kept in HORSES1.DAT.other";

TEST(OtherProgramsTest, ChangeSinceTheLoadIsKeptBesideTheSave) {
  struct Change {
    const char* what;
    void (*make)(const std::string& bytes);
  };
  const Change changes[] = {
      {"saved by rename",
       [](const std::string& bytes) {
         WriteBytes("new.tmp", bytes);
         std::filesystem::rename("new.tmp", "HORSES1.DAT");
       }},
      {"rewritten in place",
       [](const std::string& bytes) { WriteBytes("HORSES1.DAT", bytes); }},
  };
  const std::string theirs = OneLineRecord(NumberedNames("Heidän"));
  const std::string ours = OneLineRecord(NumberedNames("Meidän"));
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    ScratchDir dir;
    WriteBytes("HORSES1.DAT", OneLineRecord(NumberedNames("Alku")));
    NameTable table;
    LoadNameFile(table, 1);
    change.make(theirs);
    SaveNameFile(TableOf(NumberedNames("Meidän")), 1);
    EXPECT_EQ(ReadBytes("HORSES1.DAT"), ours);
    EXPECT_EQ(ReadBytes("HORSES1.DAT.other"), theirs);
    EXPECT_EQ(KeptVersionNotes(), std::vector<std::string>{kNote});

    // The program's own save is no change: the next save keeps nothing.
    WriteBytes("HORSES1.DAT.other", "kept");
    SaveNameFile(TableOf(NumberedNames("Taas")), 1);
    EXPECT_EQ(ReadBytes("HORSES1.DAT.other"), "kept");
    EXPECT_EQ(KeptVersionNotes(), std::vector<std::string>{kNote});
  }
}

TEST(OtherProgramsTest, NothingIsKeptWithoutAChange) {
  ScratchDir dir;
  // Never read: nothing to compare with.
  WriteBytes("HORSES1.DAT", OneLineRecord(NumberedNames("Alku")));
  SaveNameFile(TableOf(NumberedNames("Uusi")), 1);
  // Read and saved again unchanged.
  NameTable table;
  LoadNameFile(table, 1);
  SaveNameFile(table, 1);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"HORSES1.DAT"}));
  EXPECT_TRUE(KeptVersionNotes().empty());
}

// A child process: loads HORSES1.DAT, says so, waits for the word to go,
// then saves its own names; ends with the save's error number, or 200 when
// the save took 2 seconds or more.
pid_t Saver(const std::string& prefix, int* ready, int* go) {
  int up[2], down[2];
  if (::pipe(up) != 0 || ::pipe(down) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(up[0]);
    ::close(down[1]);
    NameTable table;
    LoadNameFile(table, 1);
    char byte = 'r';
    if (::write(up[1], &byte, 1) != 1 || ::read(down[0], &byte, 1) != 1) {
      ::_exit(201);
    }
    const auto start = std::chrono::steady_clock::now();
    const int error =
        FatalErrorOf([&] { SaveNameFile(TableOf(NumberedNames(prefix)), 1); });
    const bool slow =
        std::chrono::steady_clock::now() - start >= std::chrono::seconds(2);
    ::_exit(error != 0 ? error : slow ? 200 : 0);
  }
  ::close(up[1]);
  ::close(down[0]);
  *ready = up[0];
  *go = down[1];
  return pid;
}

// Two programs that loaded the same file save it at the same moment, while
// a third holds it locked for half a second: both saves go through within
// the 2 seconds, one after the other, and the second keeps the first's
// names beside its own.
TEST(OtherProgramsTest, SavesAtTheSameMomentBothSucceed) {
  ScratchDir dir;
  WriteBytes("HORSES1.DAT", OneLineRecord(NumberedNames("Alku")));
  int ready[2], go[2];
  const pid_t savers[] = {Saver("Eka", &ready[0], &go[0]),
                          Saver("Toka", &ready[1], &go[1])};
  for (int i = 0; i < 2; ++i) {
    ASSERT_GT(savers[i], 0);
    char byte;
    ASSERT_EQ(::read(ready[i], &byte, 1), 1);
  }
  const int lock = ::open("HORSES1.DAT", O_RDONLY);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  for (int fd : go) ASSERT_EQ(::write(fd, "g", 1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ::close(lock);
  for (pid_t pid : savers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  for (int i = 0; i < 2; ++i) {
    ::close(ready[i]);
    ::close(go[i]);
  }
  EXPECT_EQ((std::set<std::string>{ReadBytes("HORSES1.DAT"),
                                   ReadBytes("HORSES1.DAT.other")}),
            (std::set<std::string>{OneLineRecord(NumberedNames("Eka")),
                                   OneLineRecord(NumberedNames("Toka"))}));
}

}  // namespace
}  // namespace ravinelo

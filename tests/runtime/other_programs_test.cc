// A name file that another program changes or holds locked meanwhile: a
// save merges the other program's names with its own, keeps the other
// version beside the file where both renamed the same horse, and a lock held
// for a moment is waited for.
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
using testing::ModeBits;
using testing::NumberedNames;
using testing::OneLineRecord;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

std::string Note(const std::string& kept) {
  return "HORSES1.DAT had been changed by another program since it was read; "
         "its version is kept in " +
         kept;
}

// `names` with the names of `slots` (0 to 39) replaced by `renamed`.
std::vector<std::string> With(
    std::vector<std::string> names,
    const std::vector<std::pair<int, std::string>>& renamed) {
  for (const auto& [slot, name] : renamed) names[slot] = name;
  return names;
}

void Rename(NameTable& table,
            const std::vector<std::pair<int, std::string>>& renamed) {
  for (const auto& [slot, name] : renamed) table.Replace(1, slot, name);
}

std::vector<std::string> NamesOf(const NameTable& table) {
  std::vector<std::string> names;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    names.push_back(table.Get(1, slot));
  }
  return names;
}

AlternativeNames Alternative(const std::vector<std::string>& names) {
  AlternativeNames alternative;
  std::copy(names.begin(), names.end(), alternative.begin());
  return alternative;
}

TEST(MergeNamesTest, HorsesRenamedHereArePutIntoTheOtherVersion) {
  const std::vector<std::string> base = NumberedNames("Alku");
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> ours, theirs, merged;
    bool conflict;
  };
  const Case cases[] = {
      {"neither renamed anything", {}, {}, {}, false},
      {"only here", {{0, "Meidän"}}, {}, {{0, "Meidän"}}, false},
      {"only there", {}, {{5, "Heidän"}}, {{5, "Heidän"}}, false},
      {"different horses",
       {{0, "Meidän"}},
       {{39, "Heidän"}},
       {{0, "Meidän"}, {39, "Heidän"}},
       false},
      {"the same horse to the same name",
       {{7, "Sama"}},
       {{7, "Sama"}},
       {{7, "Sama"}},
       false},
      {"the same horse to different names: ours wins",
       {{7, "Meidän"}, {8, "Meidän"}},
       {{7, "Heidän"}, {9, "Heidän"}},
       {{7, "Meidän"}, {8, "Meidän"}, {9, "Heidän"}},
       true},
      // A horse renamed here and back again is no change of ours.
      {"renamed back here",
       {{3, "Alku 4"}},
       {{3, "Heidän"}},
       {{3, "Heidän"}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MergedNames merged =
        MergeNames(Alternative(base), Alternative(With(base, c.ours)),
                   Alternative(With(base, c.theirs)));
    EXPECT_EQ(merged.names, Alternative(With(base, c.merged)));
    EXPECT_EQ(merged.conflict, c.conflict);
  }
}

// The ways another program's save reaches the file.
struct Change {
  const char* what;
  void (*make)(const std::string& bytes);
};
const Change kChanges[] = {
    {"saved by rename",
     [](const std::string& bytes) {
       WriteBytes("new.tmp", bytes);
       std::filesystem::rename("new.tmp", "HORSES1.DAT");
     }},
    {"rewritten in place",
     [](const std::string& bytes) { WriteBytes("HORSES1.DAT", bytes); }},
};

TEST(OtherProgramsTest, ChangeSinceTheLoadIsMergedIntoTheSave) {
  const std::vector<std::string> start = NumberedNames("Alku");
  const std::vector<std::string> theirs =
      With(start, {{1, "Heidän 2"}, {2, "Yhteinen"}});
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.what);
    ScratchDir dir;
    WriteBytes("HORSES1.DAT", OneLineRecord(start));
    NameTable table;
    LoadNameFile(table, 1);
    change.make(OneLineRecord(theirs));
    Rename(table, {{0, "Meidän 1"}, {2, "Yhteinen"}});
    SaveNameFile(table, 1);
    const std::vector<std::string> merged = With(theirs, {{0, "Meidän 1"}});
    EXPECT_EQ(ReadBytes("HORSES1.DAT"), OneLineRecord(merged));
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"HORSES1.DAT"}));
    EXPECT_TRUE(KeptVersionNotes().empty());
    // The program goes on from the names written.
    EXPECT_EQ(NamesOf(table), merged);
    EXPECT_FALSE(table.HasUnsavedNames(1));
  }
}

TEST(OtherProgramsTest, SameHorseRenamedByBothKeepsEachOtherVersion) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.what);
    ScratchDir dir;
    WriteBytes("HORSES1.DAT", OneLineRecord(NumberedNames("Alku")));
    ::chmod("HORSES1.DAT", 0640);
    NameTable table;
    LoadNameFile(table, 1);
    std::vector<std::string> kept_bytes;
    // Three rounds: each time the other program renames horse 1 and one
    // more, and so does this one. A folder has the third name already.
    std::filesystem::create_directory("HORSES1.DAT.other-3");
    for (int round = 1; round <= 3; ++round) {
      const std::string n = std::to_string(round);
      const std::vector<std::string> theirs =
          With(NamesOf(table), {{0, "Heidän " + n}, {10 + round, "Heidän"}});
      change.make(OneLineRecord(theirs));
      ::chmod("HORSES1.DAT", 0640);
      kept_bytes.push_back(OneLineRecord(theirs));
      Rename(table, {{0, "Meidän " + n}, {20 + round, "Meidän"}});
      SaveNameFile(table, 1);
      EXPECT_EQ(ReadBytes("HORSES1.DAT"),
                OneLineRecord(With(
                    theirs, {{0, "Meidän " + n}, {20 + round, "Meidän"}})));
    }
    // No kept version is ever replaced; each has the file's mode.
    const std::string kept_names[] = {
        "HORSES1.DAT.other", "HORSES1.DAT.other-2", "HORSES1.DAT.other-4"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(ReadBytes(kept_names[i]), kept_bytes[i]) << kept_names[i];
      EXPECT_EQ(ModeBits(kept_names[i]), 0640u) << kept_names[i];
    }
    EXPECT_EQ(KeptVersionNotes(), (std::vector<std::string>{
                                      Note(kept_names[0]), Note(kept_names[1]),
                                      Note(kept_names[2])}));
  }
}

TEST(OtherProgramsTest, VersionThatIsNoNameFileIsKeptWhole) {
  ScratchDir dir;
  WriteBytes("HORSES1.DAT", OneLineRecord(NumberedNames("Alku")));
  NameTable table;
  LoadNameFile(table, 1);
  WriteBytes("HORSES1.DAT", "\"vain kaksi\",\"kenttää\"\r\n");
  Rename(table, {{0, "Meidän"}});
  SaveNameFile(table, 1);
  EXPECT_EQ(ReadBytes("HORSES1.DAT"),
            OneLineRecord(With(NumberedNames("Alku"), {{0, "Meidän"}})));
  EXPECT_EQ(ReadBytes("HORSES1.DAT.other"), "\"vain kaksi\",\"kenttää\"\r\n");
  EXPECT_EQ(KeptVersionNotes(),
            std::vector<std::string>{Note("HORSES1.DAT.other")});
}

TEST(OtherProgramsTest, NothingIsKeptWithoutAChange) {
  ScratchDir dir;
  // Never read: nothing to compare with.
  WriteBytes("HORSES1.DAT", OneLineRecord(NumberedNames("Alku")));
  NameTable fresh;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    fresh.Replace(1, slot, "Uusi");
  }
  SaveNameFile(fresh, 1);
  // Read and saved again unchanged; the program's own save is no change to
  // the next one either.
  NameTable table;
  LoadNameFile(table, 1);
  SaveNameFile(table, 1);
  Rename(table, {{4, "Taas"}});
  SaveNameFile(table, 1);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"HORSES1.DAT"}));
  EXPECT_TRUE(KeptVersionNotes().empty());
}

// A program that honours the lock and rewrites the file in place while the
// save waits for that lock: what the save compares with is taken after the
// wait, so the other program's name is merged, not overwritten.
TEST(OtherProgramsTest, WriterThatHeldTheLockDuringTheWaitIsMerged) {
  ScratchDir dir;
  const std::vector<std::string> start = NumberedNames("Alku");
  WriteBytes("HORSES1.DAT", OneLineRecord(start));
  NameTable table;
  LoadNameFile(table, 1);
  const int lock = ::open("HORSES1.DAT", O_RDWR);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  Rename(table, {{0, "Meidän"}});
  std::thread save([&table] { SaveNameFile(table, 1); });
  // The save has opened the file and waits for the lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string theirs = OneLineRecord(With(start, {{1, "Heidän"}}));
  ASSERT_EQ(::ftruncate(lock, 0), 0);
  ASSERT_EQ(::pwrite(lock, theirs.data(), theirs.size(), 0),
            static_cast<ssize_t>(theirs.size()));
  ::close(lock);
  save.join();
  EXPECT_EQ(ReadBytes("HORSES1.DAT"),
            OneLineRecord(With(start, {{0, "Meidän"}, {1, "Heidän"}})));
}

// A child process: loads HORSES1.DAT, says so, waits for the word to go,
// then renames all 40 horses and saves; ends with the save's error number,
// or 200 when the save took 2 seconds or more.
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
    const std::vector<std::string> names = NumberedNames(prefix);
    for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
      table.Replace(1, slot, names[slot]);
    }
    const int error = FatalErrorOf([&] { SaveNameFile(table, 1); });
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

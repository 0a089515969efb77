// A save in place killed before each of its system calls in turn, and one
// whose putting back fails as well: the next load finds the file whole (old
// or new content) or mends it from the copy the save made, says so in the
// shell, and leaves no copy behind.
#include <gtest/gtest.h>

#include "support/fault_driver.h"

#ifdef RAVINELO_FAULT_LIBRARY

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "names/name_table.h"
#include "runtime/file_versions.h"
#include "support/name_records.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::FatalErrorOf;
using testing::OneLineRecord;
using testing::ReadBytes;
using testing::RunKilledAt;
using testing::RunWithFault;
using testing::ScratchDir;
using testing::WriteBytes;

const std::string kMended =
    "HORSES1.DAT had been left empty by a save that was cut short; its old "
    "content is put back";

class SaveKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old names longer than the new ones: a rewrite that wrote the new
    // line over the old one and was cut before the file's end was moved
    // would leave old bytes after it.
    for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
      old_names_.push_back("Vanha, paljon pitempi nimi " +
                           std::to_string(slot));
      new_names_.push_back("Uusi " + std::to_string(slot));
    }
  }

  // The name file with a second hard link, so that saves go in place.
  void WriteLinkedFile() {
    for (const std::string& name : dir_.Entries()) {
      std::filesystem::remove(name);
    }
    WriteBytes("HORSES1.DAT", OneLineRecord(old_names_));
    std::filesystem::create_hard_link("HORSES1.DAT", "LINKED.DAT");
  }

  // The next start's load: it must go through; the lines it leaves for the
  // shell.
  std::vector<std::string> LoadAsTheNextStart() {
    ForgetFileVersions();
    NameTable table;
    EXPECT_EQ(FatalErrorOf([&] { LoadNameFile(table, 1); }), 0);
    return KeptVersionNotes();
  }

  ScratchDir dir_;
  std::vector<std::string> old_names_, new_names_;
};

TEST_F(SaveKillTest, KillAtEachCallLeavesAFileTheNextLoadFindsWhole) {
  const std::string old_bytes = OneLineRecord(old_names_);
  const std::string new_bytes = OneLineRecord(new_names_);
  int kills = 0, mended = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("killed before call " + std::to_string(n));
    WriteLinkedFile();
    if (!RunKilledAt(n, "save", new_names_)) break;
    ++kills;
    const bool cut = ReadBytes("HORSES1.DAT").empty();
    const std::vector<std::string> notes = LoadAsTheNextStart();
    const std::string bytes = ReadBytes("HORSES1.DAT");
    EXPECT_TRUE(bytes == old_bytes || bytes == new_bytes) << bytes;
    EXPECT_EQ(ReadBytes("LINKED.DAT"), bytes);
    // No copy is left beside the file.
    EXPECT_EQ(dir_.Entries(),
              (std::set<std::string>{"HORSES1.DAT", "LINKED.DAT"}));
    if (cut) {
      ++mended;
      EXPECT_EQ(bytes, old_bytes);
      EXPECT_EQ(notes, std::vector<std::string>{kMended});
    } else {
      EXPECT_TRUE(notes.empty());
    }
  }
  // A save in place makes more than ten calls, one of which leaves the
  // file cut.
  EXPECT_GT(kills, 10);
  EXPECT_EQ(mended, 1);
}

// The write of the new content fails, and so does every later call of its
// kind, the putting back of the old bytes included: the save stops with its
// report, the shell names the copy of the old bytes, and the next load puts
// them back.
TEST_F(SaveKillTest, FailedPuttingBackNamesTheCopy) {
  const std::string old_bytes = OneLineRecord(old_names_);
  struct Case {
    const char* call;
    long from;  // the first call of its kind that fails
    bool left_empty;
  };
  const Case cases[] = {
      // The copy's own length is the first ftruncate; the file's the second.
      {"+ftruncate", 2, false},
      // The copy's write is the first pwrite; the file's the second.
      {"+pwrite", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    WriteLinkedFile();
    const auto outcome = RunWithFault(c.from, EIO, c.call, "save", new_names_);
    EXPECT_EQ(outcome.error_number, 57);  // "Device I/O error"
    std::set<std::string> copies = dir_.Entries();
    copies.erase("HORSES1.DAT");
    copies.erase("LINKED.DAT");
    ASSERT_EQ(copies.size(), 1u);
    const std::string copy = *copies.begin();
    EXPECT_EQ(ReadBytes(copy), old_bytes);
    EXPECT_EQ(outcome.notes,
              std::vector<std::string>{
                  "HORSES1.DAT may be damaged by a failed save; its old "
                  "content is kept in " +
                  copy});
    EXPECT_EQ(ReadBytes("HORSES1.DAT").empty(), c.left_empty);
    const std::vector<std::string> notes = LoadAsTheNextStart();
    EXPECT_EQ(ReadBytes("HORSES1.DAT"), old_bytes);
    EXPECT_EQ(dir_.Entries(),
              (std::set<std::string>{"HORSES1.DAT", "LINKED.DAT"}));
    EXPECT_EQ(notes, c.left_empty ? std::vector<std::string>{kMended}
                                  : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace ravinelo

#endif  // RAVINELO_FAULT_LIBRARY

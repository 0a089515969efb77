// An import under failing system calls: the 1st, the 2nd, ... call that the
// import makes (the three loads and the saves of the two alternatives the
// table changes) fails in turn, and after each every name file holds either
// its old content or the complete new one, and no other file is left.
#include <gtest/gtest.h>

#include "support/fault_driver.h"

#ifdef RAVINELO_FAULT_LIBRARY

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "names/name_table.h"
#include "support/name_records.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::FaultOutcome;
using testing::NumberedNames;
using testing::OneLineRecord;
using testing::ReadBytes;
using testing::RunWithFault;
using testing::ScratchDir;
using testing::WriteBytes;

TEST(ImportFaultTest, EveryFailingCallLeavesEachFileOldOrNew) {
  const char* files[] = {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"};
  std::vector<std::string> old_bytes, new_bytes;
  std::string table = "alternative\trace\thorse\tname\n";
  for (int alternative = 1; alternative <= 3; ++alternative) {
    const std::string stem = "Vanha " + std::to_string(alternative);
    std::vector<std::string> names = NumberedNames(stem);
    old_bytes.push_back(OneLineRecord(names));
    // Alternatives 1 and 3 change, 2 is given as it is.
    if (alternative != 2) names[0] = names[39] = "Uusi";
    for (int slot : {0, 39}) {
      table += std::to_string(alternative) + "\t" +
               std::to_string(slot / 8 + 1) + "\t" +
               std::to_string(slot % 8 + 1) + "\t" + names[slot] + "\n";
    }
    new_bytes.push_back(OneLineRecord(names));
  }
  for (const int errno_value : {EIO, ENOSPC}) {
    ScratchDir dir;
    WriteBytes("new.tsv", table);
    std::set<std::vector<bool>> states;  // which files were new after a fault
    long n = 1;
    for (;; ++n) {
      for (int i = 0; i < 3; ++i) WriteBytes(files[i], old_bytes[i]);
      const FaultOutcome outcome =
          RunWithFault(n, errno_value, "all", "import", {"new.tsv"});
      const bool fired = !outcome.failed_call.empty();
      // The import's exit status.
      const int exit_status = outcome.error_number;
      std::vector<bool> changed;
      for (int i = 0; i < 3; ++i) {
        const std::string bytes = ReadBytes(files[i]);
        EXPECT_TRUE(bytes == old_bytes[i] || bytes == new_bytes[i])
            << "call " << n << " failing left " << files[i] << ": " << bytes;
        changed.push_back(bytes != old_bytes[i]);
      }
      EXPECT_EQ(dir.Entries(), (std::set<std::string>{files[0], files[1],
                                                      files[2], "new.tsv"}))
          << "call " << n;
      // A failed close of a file that was only read loses nothing: the
      // import goes on and is complete.
      if (exit_status == 0) {
        EXPECT_EQ(changed, (std::vector<bool>{true, false, true}))
            << "call " << n;
      } else {
        EXPECT_EQ(exit_status, 1)
            << "call " << n << ": " << outcome.failed_call;
        EXPECT_TRUE(fired) << "call " << n;
      }
      if (!fired) break;
      if (exit_status != 0) states.insert(changed);
      ASSERT_LT(n, 200) << "the import never completes";
    }
    // Failures before any save, between the two and after the last rename.
    EXPECT_TRUE(states.contains({false, false, false}));
    EXPECT_TRUE(states.contains({true, false, false}));
    EXPECT_TRUE(states.contains({true, false, true}));
  }
}

}  // namespace
}  // namespace ravinelo

#endif  // RAVINELO_FAULT_LIBRARY

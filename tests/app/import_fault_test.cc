// An import under failing system calls: the 1st, the 2nd, ... call that the
// import makes (the three loads and the saves of the two alternatives the
// table changes) fails in turn, and after each every name file holds either
// its old content or the complete new one, and no other file is left.
#include <gtest/gtest.h>

#ifdef RAVINELO_IMPORT_FAULT_DRIVER

#include <cerrno>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "names/name_table.h"
#include "support/fault_driver.h"
#include "support/name_records.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::NumberedNames;
using testing::OneLineRecord;
using testing::ReadBytes;
using testing::RunFaultDriver;
using testing::ScratchDir;
using testing::WriteBytes;

struct Outcome {
  bool fired = false;
  int exit_status = -1;
  long calls = 0;
};

Outcome ImportWithFault(long n, int errno_value) {
  const std::optional<std::string> text =
      RunFaultDriver({RAVINELO_IMPORT_FAULT_DRIVER, "new.tsv",
                      std::to_string(n), std::to_string(errno_value)},
                     RAVINELO_FAULT_LIBRARY);
  Outcome outcome;
  int fired = 0;
  if (!text || std::sscanf(text->c_str(), "%d %d %ld", &fired,
                           &outcome.exit_status, &outcome.calls) != 3) {
    ADD_FAILURE() << "driver failed: " << text.value_or("");
    return {};
  }
  outcome.fired = fired != 0;
  return outcome;
}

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
      const Outcome outcome = ImportWithFault(n, errno_value);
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
      if (outcome.exit_status == 0) {
        EXPECT_EQ(changed, (std::vector<bool>{true, false, true}))
            << "call " << n;
      } else {
        EXPECT_EQ(outcome.exit_status, 1) << "call " << n;
        EXPECT_TRUE(outcome.fired) << "call " << n;
      }
      if (!outcome.fired) break;
      if (outcome.exit_status != 0) states.insert(changed);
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

#endif  // RAVINELO_IMPORT_FAULT_DRIVER

// A save under failing system calls: the 1st, the 2nd, ... call that the
// save makes fails in turn, and after each the name file holds either its old
// content or the complete new one, never anything else.
#include <gtest/gtest.h>

#ifdef RAVINELO_FAULT_LIBRARY

#include <cerrno>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "names/name_table.h"
#include "runtime/stops.h"
#include "support/fault_driver.h"
#include "support/name_records.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::ModeBits;
using testing::OneLineRecord;
using testing::ReadBytes;
using testing::RunFaultDriver;
using testing::ScratchDir;
using testing::WriteBytes;

struct Outcome {
  bool fired = false;
  int error_number = -1;
  long calls = 0;
};

// Runs the save driver under the fault library with call `n` failing.
Outcome SaveWithFault(long n, int errno_value,
                      const std::vector<std::string>& names) {
  std::vector<std::string> args = {RAVINELO_FAULT_DRIVER, std::to_string(n),
                                   std::to_string(errno_value)};
  args.insert(args.end(), names.begin(), names.end());
  const std::optional<std::string> text =
      RunFaultDriver(args, RAVINELO_FAULT_LIBRARY);
  Outcome outcome;
  int fired = 0;
  if (!text || std::sscanf(text->c_str(), "%d %d %ld", &fired,
                           &outcome.error_number, &outcome.calls) != 3) {
    ADD_FAILURE() << "driver failed: " << text.value_or("");
    return {};
  }
  outcome.fired = fired != 0;
  return outcome;
}

TEST(SaveFaultTest, EveryFailingCallLeavesOldOrNewContent) {
  std::vector<std::string> old_names, new_names;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    old_names.push_back("Vanha " + std::to_string(slot));
    new_names.push_back("Uusi, pitempi nimi " + std::to_string(slot));
  }
  const std::string old_bytes = OneLineRecord(old_names);
  const std::string new_bytes = OneLineRecord(new_names);

  struct Fault {
    int errno_value;
    std::set<int> errors;  // the error numbers it may be reported as
  };
  const Fault faults[] = {
      {EIO, {error::kDeviceIoError}},
      {ENOSPC, {error::kDiskFull, error::kTooManyFiles}},
      {EACCES, {error::kPathFileAccessError}},
  };
  for (const Fault& fault : faults) {
    ScratchDir dir;
    long n = 1;
    std::set<std::string> contents_after_failure;
    for (;; ++n) {
      WriteBytes("HORSES1.DAT", old_bytes);
      std::filesystem::permissions("HORSES1.DAT", std::filesystem::perms(0640));
      const Outcome outcome = SaveWithFault(n, fault.errno_value, new_names);
      const std::string bytes = ReadBytes("HORSES1.DAT");
      EXPECT_TRUE(bytes == old_bytes || bytes == new_bytes)
          << "call " << n << " failing left: " << bytes;
      EXPECT_EQ(dir.Entries(), (std::set<std::string>{"HORSES1.DAT"}))
          << "call " << n;
      EXPECT_EQ(ModeBits("HORSES1.DAT"), 0640u) << "call " << n;
      if (!outcome.fired) {
        // Past the last call: the save went through.
        EXPECT_EQ(outcome.error_number, 0);
        EXPECT_EQ(bytes, new_bytes);
        break;
      }
      // A failed call is never reported as success.
      EXPECT_TRUE(fault.errors.contains(outcome.error_number))
          << "call " << n << " gave error " << outcome.error_number;
      contents_after_failure.insert(bytes);
      ASSERT_LT(n, 100) << "the save never completes";
    }
    // The old file's open (for its lock), the new file's open, write, fsync,
    // close, rename, the old file's close, and the directory's open, fsync
    // and close: each was failed once.
    EXPECT_EQ(n, 11) << "errno " << fault.errno_value;
    EXPECT_TRUE(contents_after_failure.contains(old_bytes));
  }
}

}  // namespace
}  // namespace ravinelo

#endif  // RAVINELO_FAULT_LIBRARY

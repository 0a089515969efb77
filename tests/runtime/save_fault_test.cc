// A save under failing system calls: the 1st, the 2nd, ... call that the
// save makes fails in turn. Each failure stops the save with the error
// number of what that call was doing (making the new file, or writing and
// finishing it), and after each the name file holds either its old content
// or the complete new one, never anything else.
#include <gtest/gtest.h>

#include "support/fault_driver.h"

#ifdef RAVINELO_FAULT_LIBRARY

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "names/name_table.h"
#include "support/name_records.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::ModeBits;
using testing::OneLineRecord;
using testing::ReadBytes;
using testing::RunWithFault;
using testing::ScratchDir;
using testing::WriteBytes;

enum class Step { kCreating, kWriting };

// The system calls of a save, in order.
struct SaveCall {
  const char* call;
  const char* what;
  Step step;
};
const SaveCall kSaveCalls[] = {
    {"open", "the old file's open, for its lock", Step::kCreating},
    {"open", "the new file's open", Step::kCreating},
    {"write", "the write of the line", Step::kWriting},
    {"fsync", "the new file's fsync", Step::kWriting},
    {"close", "the new file's close", Step::kWriting},
    {"rename", "the rename over the old file", Step::kWriting},
    {"close", "the old file's close", Step::kWriting},
    {"open", "the directory's open", Step::kWriting},
    {"fsync", "the directory's fsync", Step::kWriting},
    {"close", "the directory's close", Step::kWriting},
};

struct Fault {
  int errno_value;
  int creating_error;  // the error while the new file is made
  int writing_error;   // the error while it is written and finished
};
const Fault kFaults[] = {
    {EIO, 57, 57},     // "Device I/O error"
    {ENOSPC, 67, 61},  // the directory is full: "Too many files"; "Disk full"
    {EACCES, 75, 75},  // "Path/File access error"
    {EROFS, 70, 70},   // a write-protected disk: "Permission denied"
};

TEST(SaveFaultTest, EachFailingCallGivesItsErrorAndLeavesOldOrNewContent) {
  std::vector<std::string> old_names, new_names;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    old_names.push_back("Vanha " + std::to_string(slot));
    new_names.push_back("Uusi, pitempi nimi " + std::to_string(slot));
  }
  const std::string old_bytes = OneLineRecord(old_names);
  const std::string new_bytes = OneLineRecord(new_names);

  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(std::strerror(fault.errno_value));
    ScratchDir dir;
    std::set<std::string> contents_after_failure;
    const long calls = std::size(kSaveCalls);
    for (long n = 1; n <= calls + 1; ++n) {
      WriteBytes("HORSES1.DAT", old_bytes);
      std::filesystem::permissions("HORSES1.DAT", std::filesystem::perms(0640));
      const auto outcome =
          RunWithFault(n, fault.errno_value, "all", "save", new_names);
      const std::string bytes = ReadBytes("HORSES1.DAT");
      EXPECT_TRUE(bytes == old_bytes || bytes == new_bytes)
          << "call " << n << " failing left: " << bytes;
      EXPECT_EQ(dir.Entries(), (std::set<std::string>{"HORSES1.DAT"}))
          << "call " << n;
      EXPECT_EQ(ModeBits("HORSES1.DAT"), 0640u) << "call " << n;
      if (n > calls) {
        // Past the last call: the save went through.
        EXPECT_EQ(outcome.failed_call, "");
        EXPECT_EQ(outcome.error_number, 0);
        EXPECT_EQ(bytes, new_bytes);
        break;
      }
      const SaveCall& expected = kSaveCalls[n - 1];
      EXPECT_EQ(outcome.failed_call, expected.call)
          << "call " << n << ", " << expected.what;
      EXPECT_EQ(outcome.error_number, expected.step == Step::kCreating
                                          ? fault.creating_error
                                          : fault.writing_error)
          << "call " << n << ", " << expected.what;
      contents_after_failure.insert(bytes);
    }
    EXPECT_TRUE(contents_after_failure.contains(old_bytes));
  }
}

}  // namespace
}  // namespace ravinelo

#endif  // RAVINELO_FAULT_LIBRARY

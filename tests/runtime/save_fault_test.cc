// A save under failing system calls, by rename and in place: the 1st, the
// 2nd, ... call that the save makes fails in turn. Each failure stops the save
// with the error number of what that call was doing (making the new file, or
// writing and finishing it), and after each the name file holds either its old
// content or the complete new one, never anything else.
#include <gtest/gtest.h>

#include "support/fault_driver.h"

#ifdef RAVINELO_FAULT_LIBRARY

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "names/name_table.h"
#include "support/name_records.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::ModeBits;
using testing::NumberedNames;
using testing::OneLineRecord;
using testing::ReadBytes;
using testing::RunWithFault;
using testing::ScratchDir;
using testing::WriteBytes;

// Making the new file, writing and finishing it, and what fails once the
// new content is in place (reported as a failed write, with the shell line
// saying that the names are saved).
enum class Step { kCreating, kWriting, kInPlace };

// Which failures of a call stop the save with a report.
enum class Report {
  kAlways,
  // A folder that may not be listed is opened as a place to make files in,
  // and a file that cannot be made beside the old one (the folder may not
  // be written) makes the save go in place: refused access there is no
  // failure.
  kUnlessAccessRefused,
  // Once the new content is on disk only an I/O error is a failure.
  kOnlyInputOutput,
  // The copy of the old bytes not removed after an in-place save: the save
  // is done, and the copy stays beside the file.
  kNever,
  // Closing what was only read: nothing can be lost by it.
  kIgnored,
};

// The system calls of a save, in order.
struct SaveCall {
  const char* call;
  const char* what;
  Step step;
  Report report = Report::kAlways;
};

// A save by rename: the file has no other name, nothing of it would be lost.
const SaveCall kRenameCalls[] = {
    {"open", "the folder's open", Step::kCreating,
     Report::kUnlessAccessRefused},
    {"open", "the old file's open, for its lock", Step::kCreating},
    {"open", "the new file's open", Step::kCreating,
     Report::kUnlessAccessRefused},
    {"fchmod", "the new file's mode", Step::kCreating},
    {"write", "the write of the line", Step::kWriting},
    {"fsync", "the new file's fsync", Step::kWriting},
    {"rename", "the rename over the old file", Step::kWriting},
    {"close", "the new file's close", Step::kInPlace},
    {"close", "the old file's close", Step::kInPlace},
    {"fsync", "the folder's fsync", Step::kInPlace, Report::kOnlyInputOutput},
    {"close", "the folder's close", Step::kInPlace, Report::kOnlyInputOutput},
};

// A save in place: the file has a second hard link.
const SaveCall kInPlaceCalls[] = {
    {"open", "the folder's open", Step::kCreating,
     Report::kUnlessAccessRefused},
    {"open", "the old file's open, for its lock", Step::kCreating},
    {"open", "the copy's open", Step::kCreating, Report::kUnlessAccessRefused},
    {"pread", "the read of the old bytes", Step::kWriting},
    {"pwrite", "the write of the copy", Step::kWriting},
    {"pread", "the read at the old file's end", Step::kWriting},
    {"ftruncate", "the copy's length", Step::kWriting},
    {"fsync", "the copy's fsync", Step::kWriting},
    {"fsync", "the folder's fsync for the copy", Step::kWriting,
     Report::kOnlyInputOutput},
    {"ftruncate", "the file cut to nothing", Step::kWriting},
    {"pwrite", "the write of the line into the file", Step::kWriting},
    {"fsync", "the file's fsync", Step::kWriting},
    {"unlink", "the copy's removal", Step::kWriting, Report::kNever},
    {"close", "the copy's close", Step::kInPlace},
    {"close", "the file's close", Step::kInPlace},
    {"fsync", "the folder's fsync", Step::kInPlace, Report::kOnlyInputOutput},
    {"close", "the folder's close", Step::kInPlace, Report::kOnlyInputOutput},
};

// A save of a file that another program saved since it was read, every
// horse renamed by both: the new file is made, the other version's names
// are read, it is kept as HORSES1.DAT.other, then the save goes by rename.
constexpr long kKeptAfter =
    15;  // the call that gives the kept version its name
const SaveCall kKeepingCalls[] = {
    {"open", "the folder's open", Step::kCreating,
     Report::kUnlessAccessRefused},
    {"open", "the old file's open, for its lock", Step::kCreating},
    {"open", "the new file's open", Step::kCreating,
     Report::kUnlessAccessRefused},
    {"fchmod", "the new file's mode", Step::kCreating},
    {"read", "the read of the other version's names", Step::kWriting},
    {"read", "the read at the other version's end", Step::kWriting},
    {"close", "the end of that read", Step::kWriting, Report::kIgnored},
    {"open", "the kept version's open", Step::kCreating},
    {"pread", "the read of the other version", Step::kWriting},
    {"pwrite", "the write of the kept version", Step::kWriting},
    {"pread", "the read at the other version's end", Step::kWriting},
    {"ftruncate", "the kept version's length", Step::kWriting},
    {"fchmod", "the kept version's mode", Step::kWriting},
    {"fsync", "the kept version's fsync", Step::kWriting},
    {"rename", "the rename to HORSES1.DAT.other", Step::kWriting},
    {"close", "the kept version's close", Step::kWriting},
    {"write", "the write of the line", Step::kWriting},
    {"fsync", "the new file's fsync", Step::kWriting},
    {"rename", "the rename over the old file", Step::kWriting},
    {"close", "the new file's close", Step::kInPlace},
    {"close", "the old file's close", Step::kInPlace},
    {"fsync", "the folder's fsync", Step::kInPlace, Report::kOnlyInputOutput},
    {"close", "the folder's close", Step::kInPlace, Report::kOnlyInputOutput},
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

bool Reported(Report report, int errno_value) {
  switch (report) {
    case Report::kAlways:
      return true;
    case Report::kUnlessAccessRefused:
      return errno_value != EACCES;
    case Report::kOnlyInputOutput:
      return errno_value == EIO;
    case Report::kNever:
    case Report::kIgnored:
      return false;
  }
  return true;
}

struct Way {
  const char* what;
  std::span<const SaveCall> calls;
  const char* hard_link = nullptr;  // a second name of the file, or null
  // The number of the call from which on the other program's version is
  // kept, or 0 when no other program changed the file.
  long kept_after = 0;
};

TEST(SaveFaultTest, EachFailingCallGivesItsErrorAndLeavesOldOrNewContent) {
  std::vector<std::string> old_names, new_names;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    old_names.push_back("Vanha " + std::to_string(slot));
    new_names.push_back("Uusi, pitempi nimi " + std::to_string(slot));
  }
  const std::string new_bytes = OneLineRecord(new_names);

  const Way ways[] = {
      {"by rename", kRenameCalls},
      {"in place", kInPlaceCalls, "LINKED.DAT"},
      {"keeping another version", kKeepingCalls, nullptr, kKeptAfter}};
  for (const Way& way : ways) {
    for (const Fault& fault : kFaults) {
      SCOPED_TRACE(std::string(way.what) + ", " +
                   std::strerror(fault.errno_value));
      ScratchDir dir;
      const bool changed = way.kept_after != 0;
      const std::string old_bytes = OneLineRecord(old_names);
      // What the file holds when the save starts: another program's names
      // where it changed the file after the load.
      const std::string before =
          changed ? OneLineRecord(NumberedNames("Toinen")) : old_bytes;
      std::set<std::string> names = {"HORSES1.DAT"};
      if (way.hard_link != nullptr) names.insert(way.hard_link);
      std::set<std::string> contents_after_failure;
      const long calls = static_cast<long>(way.calls.size());
      for (long n = 1; n <= calls + 1; ++n) {
        for (const std::string& name : dir.Entries()) {
          std::filesystem::remove(name);
        }
        WriteBytes("HORSES1.DAT", old_bytes);
        std::filesystem::permissions("HORSES1.DAT",
                                     std::filesystem::perms(0640));
        if (way.hard_link != nullptr) {
          std::filesystem::create_hard_link("HORSES1.DAT", way.hard_link);
        }
        if (changed) {
          WriteBytes("HORSES1.NEW", before);
          std::filesystem::permissions("HORSES1.NEW",
                                       std::filesystem::perms(0640));
        }
        const auto outcome =
            RunWithFault(n, fault.errno_value, "all",
                         changed ? "save-changed" : "save", new_names);
        const std::string bytes = ReadBytes("HORSES1.DAT");
        EXPECT_TRUE(bytes == before || bytes == new_bytes)
            << "call " << n << " failing left: " << bytes;
        // The other program's version is kept once it has its name.
        const bool goes_through =
            n > calls || !Reported(way.calls[n - 1].report, fault.errno_value);
        const bool kept = changed && (goes_through || n > way.kept_after);
        EXPECT_EQ(dir.Entries().contains("HORSES1.DAT.other"), kept)
            << "call " << n;
        if (kept) {
          EXPECT_EQ(ReadBytes("HORSES1.DAT.other"), before) << "call " << n;
        }
        std::set<std::string> expected_names = names;
        if (kept) expected_names.insert("HORSES1.DAT.other");
        if (way.hard_link != nullptr) {
          EXPECT_EQ(ReadBytes(way.hard_link), bytes) << "call " << n;
        }
        EXPECT_EQ(ModeBits("HORSES1.DAT"), 0640u) << "call " << n;
        std::set<std::string> copies;
        for (const std::string& name : dir.Entries()) {
          if (!expected_names.contains(name)) copies.insert(name);
        }
        if (n > calls) {
          // Past the last call: the save went through.
          EXPECT_EQ(outcome.failed_call, "");
          EXPECT_EQ(outcome.error_number, 0);
          EXPECT_EQ(bytes, new_bytes);
          EXPECT_TRUE(copies.empty());
          break;
        }
        const SaveCall& expected = way.calls[n - 1];
        EXPECT_EQ(outcome.failed_call, expected.call)
            << "call " << n << ", " << expected.what;
        if (expected.report == Report::kNever) {
          // The copy of the old bytes stays, with them.
          ASSERT_EQ(copies.size(), 1u) << "call " << n;
          EXPECT_EQ(ReadBytes(*copies.begin()), before);
        } else {
          EXPECT_TRUE(copies.empty())
              << "call " << n << ": " << *copies.begin();
        }
        if (!Reported(expected.report, fault.errno_value)) {
          EXPECT_EQ(outcome.error_number, 0)
              << "call " << n << ", " << expected.what;
          EXPECT_EQ(bytes, new_bytes) << "call " << n;
          continue;
        }
        EXPECT_EQ(outcome.error_number, expected.step == Step::kCreating
                                            ? fault.creating_error
                                            : fault.writing_error)
            << "call " << n << ", " << expected.what;
        // The shell line tells whether the new names are in place.
        EXPECT_EQ(outcome.failure.find("once the new names were in place: "
                                       "they are saved") != std::string::npos,
                  expected.step == Step::kInPlace)
            << "call " << n << ", " << expected.what << ": " << outcome.failure;
        contents_after_failure.insert(bytes);
      }
      EXPECT_TRUE(contents_after_failure.contains(before));
    }
  }
}

// A signal that interrupts any one call of a save (EINTR) is no failure:
// the call is made again and the save goes through.
TEST(SaveFaultTest, InterruptedCallsAreMadeAgain) {
  std::vector<std::string> old_names, new_names;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    old_names.push_back("Vanha " + std::to_string(slot));
    new_names.push_back("Uusi " + std::to_string(slot));
  }
  const Way ways[] = {
      {"by rename", kRenameCalls},
      {"in place", kInPlaceCalls, "LINKED.DAT"},
      {"keeping another version", kKeepingCalls, nullptr, kKeptAfter}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    ScratchDir dir;
    const long calls = static_cast<long>(way.calls.size());
    for (long n = 1; n <= calls; ++n) {
      for (const std::string& name : dir.Entries()) {
        std::filesystem::remove(name);
      }
      WriteBytes("HORSES1.DAT", OneLineRecord(old_names));
      if (way.hard_link != nullptr) {
        std::filesystem::create_hard_link("HORSES1.DAT", way.hard_link);
      }
      if (way.kept_after != 0) {
        WriteBytes("HORSES1.NEW", OneLineRecord(NumberedNames("Toinen")));
      }
      const auto outcome = RunWithFault(
          n, EINTR, "all", way.kept_after != 0 ? "save-changed" : "save",
          new_names);
      EXPECT_EQ(outcome.failed_call, way.calls[n - 1].call) << "call " << n;
      EXPECT_EQ(outcome.error_number, 0) << "call " << n;
      EXPECT_EQ(ReadBytes("HORSES1.DAT"), OneLineRecord(new_names))
          << "call " << n;
    }
  }
}

}  // namespace
}  // namespace ravinelo

#endif  // RAVINELO_FAULT_LIBRARY

// The field reader under failing reads: the 1st, the 2nd, ... read of the
// file fails in turn, the later ones refills in the middle of the file. The
// fields before the failing read are handed out, and the failure stops the
// reader with the error number of what the system reported.
#include <gtest/gtest.h>

#include "support/fault_driver.h"

#ifdef RAVINELO_FAULT_LIBRARY

#include <cerrno>
#include <cstring>
#include <string>

#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::RunWithFault;
using testing::ScratchDir;
using testing::WriteBytes;

// Six 10-byte fields, read by the driver in blocks of 16 bytes: five reads,
// the last of which finds the end of the file.
constexpr char kFile[] =
    "\"field01\",\"field02\",\"field03\",\"field04\",\"field05\","
    "\"field06\"\r\n";
constexpr int kFields = 6;
// The fields read before read n + 1 failed: those that lie wholly in the
// blocks before it. When the read that would find the end fails, all six
// have been read and AtEnd stops.
constexpr long kFieldsBeforeFailingRead[] = {0, 1, 3, 4, 6};

struct ReadFault {
  int errno_value;
  int error_number;
};
const ReadFault kReadFaults[] = {
    {EIO, 57},     // "Device I/O error"
    {EACCES, 75},  // the system refuses the read: "Path/File access error"
    {EAGAIN, 70},  // a lock of another program: "Permission denied"
    {ENXIO, 68},   // an invalid drive unit: "Device unavailable"
    {EINVAL, 57},  // any other failure: "Device I/O error"
};

TEST(ReadFaultTest, FailingRefillStopsAfterTheFieldsBeforeIt) {
  ScratchDir dir;
  WriteBytes("FIELDS.DAT", kFile);
  for (const ReadFault& fault : kReadFaults) {
    SCOPED_TRACE(std::strerror(fault.errno_value));
    for (long n = 1;
         n <= static_cast<long>(std::size(kFieldsBeforeFailingRead)); ++n) {
      const auto outcome =
          RunWithFault(n, fault.errno_value, "read", "fields", {"FIELDS.DAT"});
      EXPECT_EQ(outcome.failed_call, "read") << "read " << n;
      EXPECT_EQ(outcome.error_number, fault.error_number) << "read " << n;
      EXPECT_EQ(outcome.fields, kFieldsBeforeFailingRead[n - 1])
          << "read " << n;
    }
    const long past_the_end = std::size(kFieldsBeforeFailingRead) + 1;
    const auto outcome = RunWithFault(past_the_end, fault.errno_value, "read",
                                      "fields", {"FIELDS.DAT"});
    EXPECT_EQ(outcome.failed_call, "");
    EXPECT_EQ(outcome.error_number, 0);
    EXPECT_EQ(outcome.fields, kFields);
  }
}

}  // namespace
}  // namespace ravinelo

#endif  // RAVINELO_FAULT_LIBRARY

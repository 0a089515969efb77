// The picture loader under failing reads: a failing device, whether at the
// header or at the data, is reported as 57 "Device I/O error", and every
// other refusal of a read as 54 "Bad file mode".
#include <gtest/gtest.h>

#include "support/fault_driver.h"

#ifdef RAVINELO_FAULT_LIBRARY

#include <cerrno>
#include <cstring>
#include <string>

#include "support/picture_files.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::PictureFile;
using testing::RunWithFault;
using testing::SamplePixels;
using testing::ScratchDir;
using testing::WriteBytes;

struct ReadFault {
  int errno_value;
  int error_number;
};
const ReadFault kReadFaults[] = {
    {EIO, 57},     // "Device I/O error"
    {EACCES, 54},  // "Bad file mode" for each of the others
    {EAGAIN, 54}, {EISDIR, 54}, {ENXIO, 54},
};

TEST(PictureReadFaultTest, FailingReadOfHeaderOrDataGivesItsError) {
  ScratchDir dir;
  WriteBytes("ravinelo.kuv", PictureFile(0xA000, 0, 64000, SamplePixels()));
  for (const ReadFault& fault : kReadFaults) {
    SCOPED_TRACE(std::strerror(fault.errno_value));
    // Read 1 is the header's, read 2 the data's.
    for (long n : {1, 2}) {
      const auto outcome = RunWithFault(n, fault.errno_value, "read", "picture",
                                        {"ravinelo.kuv"});
      EXPECT_EQ(outcome.failed_call, "read") << "read " << n;
      EXPECT_EQ(outcome.error_number, fault.error_number) << "read " << n;
    }
    const auto outcome =
        RunWithFault(3, fault.errno_value, "read", "picture", {"ravinelo.kuv"});
    EXPECT_EQ(outcome.failed_call, "");
    EXPECT_EQ(outcome.error_number, 0);
  }
}

}  // namespace
}  // namespace ravinelo

#endif  // RAVINELO_FAULT_LIBRARY

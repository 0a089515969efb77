// The system's failures of a file operation against the program's file
// errors: each errno the system gives, at each kind of file access, is
// reported with the error number of the condition it stands for.
#include "runtime/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::ScratchDir;

constexpr const char* kInFolder = "HORSES1.DAT";  // its folder exists
constexpr const char* kNoFolder = "NO-SUCH-DIR/HORSES1.DAT";

struct MappingCase {
  int errno_value;
  FileAccess access;
  const char* name;
  int error_number;
};

const char* AccessName(FileAccess access) {
  switch (access) {
    case FileAccess::kOpenRead:
      return "opening to read";
    case FileAccess::kCreate:
      return "creating";
    case FileAccess::kRead:
      return "reading";
    case FileAccess::kWrite:
      return "writing";
  }
  return "?";
}

constexpr FileAccess kOpenRead = FileAccess::kOpenRead;
constexpr FileAccess kCreate = FileAccess::kCreate;
constexpr FileAccess kRead = FileAccess::kRead;
constexpr FileAccess kWrite = FileAccess::kWrite;

const MappingCase kCases[] = {
    // 53: a reader's file does not exist; 76: a folder of the name does not.
    {ENOENT, kOpenRead, kInFolder, 53},
    {ENOENT, kOpenRead, kNoFolder, 76},
    {ENOENT, kCreate, kNoFolder, 76},
    {ENOTDIR, kOpenRead, kInFolder, 76},
    {ENOTDIR, kCreate, kInFolder, 76},
    // 75: access refused, a directory to read, a refused read or write.
    {EACCES, kOpenRead, kInFolder, 75},
    {EACCES, kCreate, kInFolder, 75},
    {EPERM, kCreate, kInFolder, 75},
    {EISDIR, kOpenRead, kInFolder, 75},
    {EACCES, kRead, kInFolder, 75},
    {EACCES, kWrite, kInFolder, 75},
    // 70: a write-protected disk, a file held or locked by another program.
    {EROFS, kCreate, kInFolder, 70},
    {EROFS, kWrite, kInFolder, 70},
    {ETXTBSY, kCreate, kInFolder, 70},
    {EAGAIN, kOpenRead, kInFolder, 70},
    {EAGAIN, kRead, kInFolder, 70},
    // 67: a writer's file cannot be made: the directory is full, or no more
    // files can be open.
    {ENOSPC, kCreate, kInFolder, 67},
    {EDQUOT, kCreate, kInFolder, 67},
    {EMFILE, kCreate, kInFolder, 67},
    {ENFILE, kCreate, kInFolder, 67},
    // 61: fewer bytes written than given.
    {ENOSPC, kWrite, kInFolder, 61},
    {EDQUOT, kWrite, kInFolder, 61},
    {EFBIG, kWrite, kInFolder, 61},
    // 68: an invalid drive unit.
    {ENXIO, kOpenRead, kInFolder, 68},
    {ENODEV, kWrite, kInFolder, 68},
    // 57: any other failure of the device; a reader that cannot be opened
    // for a reason no other row names is 53.
    {EIO, kOpenRead, kInFolder, 57},
    {EIO, kCreate, kInFolder, 57},
    {EIO, kRead, kInFolder, 57},
    {EIO, kWrite, kInFolder, 57},
    {ELOOP, kOpenRead, kInFolder, 53},
    {ENAMETOOLONG, kOpenRead, kInFolder, 53},
    {ELOOP, kCreate, kInFolder, 57},
    {EOVERFLOW, kRead, kInFolder, 57},
};

TEST(FileErrorsTest, EachSystemFailureHasTheErrorOfItsCondition) {
  ScratchDir dir;  // kInFolder's folder exists, kNoFolder's does not
  for (const MappingCase& c : kCases) {
    EXPECT_EQ(FileErrorNumber(c.errno_value, c.access, c.name), c.error_number)
        << std::strerror(c.errno_value) << ", " << AccessName(c.access) << " "
        << c.name;
  }
}

}  // namespace
}  // namespace ravinelo

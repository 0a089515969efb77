/*
 * Checks the mapping of Windows error codes to errno, the reading of numbers under a comma locale,
 * and the English messages with their values put in. The mapping is tried from a table and then
 * through a real failing call, which shows that the value reaches errno as well.
 */
#include "sys/win32/errors.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <clocale>
#include <cmath>

#include "sys/c_numbers.h"
#include "sys/messages.h"
#include "sys/process.h"

namespace ravinelo {
namespace {

TEST(WindowsErrorsTest, WindowsErrorsAsTheErrnoNumbersReportedBy) {
  const struct {
    DWORD windows;
    int expected;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, ENOENT},
      {ERROR_PATH_NOT_FOUND, ENOENT},
      {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_SHARING_VIOLATION, EACCES},
      {ERROR_LOCK_VIOLATION, EACCES},
      {ERROR_WRITE_PROTECT, EROFS},
      {ERROR_DISK_FULL, ENOSPC},
      {ERROR_HANDLE_DISK_FULL, ENOSPC},
      {ERROR_ALREADY_EXISTS, EEXIST},
      {ERROR_FILE_EXISTS, EEXIST},
      {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
      {ERROR_NO_DATA, EPIPE},
      {ERROR_NOT_SAME_DEVICE, EXDEV},
      {ERROR_GEN_FAILURE, EIO},  // not in the table
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrnoFromWindowsError(c.windows), c.expected) << c.windows;
  }
}

TEST(WindowsErrorsTest, AFailedCallTellsItsErrno) {
  // Cleared first, so that an ENOENT left by an earlier call cannot pass for this one's.
  errno = 0;
  EXPECT_FALSE(EnterFolder("no such folder \xc3\xa4"));
  EXPECT_EQ(errno, ENOENT);
}

TEST(WindowsNumbersTest, ReadWithAPointInACommaLocale) {
  const char* finnish = std::setlocale(LC_ALL, "Finnish_Finland");
  if (finnish == nullptr) GTEST_SKIP() << "no Finnish locale";
  EXPECT_EQ(ParseCDouble("2.5"), 2.5);
  // 1e400 is beyond the largest double, about 1.8e308, so it comes out as HUGE_VAL.
  EXPECT_EQ(ParseCDouble("1e400"), HUGE_VAL);
  EXPECT_EQ(ParseCDouble("x"), 0.0);
  // The locale belongs to the whole process; the EXPECTs above do not return, so this line is
  // reached even when one fails.
  std::setlocale(LC_ALL, "C");
}

// Without gettext the messages are the English ones, the values put in.
TEST(WindowsMessagesTest, EnglishWithTheValues) {
  StartMessages("locale");
  EXPECT_TRUE(MessagesInUtf8());
  EXPECT_EQ(Message("{1}: cannot be read: {2}", {"HORSES1.DAT", "No"}),
            "HORSES1.DAT: cannot be read: No");
  EXPECT_EQ(PluralMessage("{1} name", "{1} names", 1, {"1"}), "1 name");
  EXPECT_EQ(PluralMessage("{1} name", "{1} names", 3, {"3"}), "3 names");
}

}  // namespace
}  // namespace ravinelo

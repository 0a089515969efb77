/*
 * Translates Windows error codes to errno numbers through a fixed table, so that callers report
 * failures as POSIX code does.
 */
#include "sys/win32/errors.h"

#include <windows.h>

#include <cerrno>

namespace ravinelo {
namespace {

struct ErrorNumber {
  DWORD windows;
  int errno_number;
};

// Another program's open without sharing and its byte-range locks count as
// the file being in use: access denied, as a read-only file is.
constexpr ErrorNumber kErrors[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_NETWORK_ACCESS_DENIED, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NEGATIVE_SEEK, EINVAL},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {ERROR_NOT_READY, EIO},
    {ERROR_CRC, EIO},
};

}  // namespace

// The first match in the table wins: ERROR_SHARING_VIOLATION gives EACCES, for example.
int ErrnoFromWindowsError(unsigned long error) {
  for (const ErrorNumber& known : kErrors) {
    if (known.windows == error) return known.errno_number;
  }
  // A code that is not in the table, 0 included, still becomes an error, so errno is never set to
  // 0 here.
  return EIO;
}

// To be called right after the call that failed, before another Windows call can replace the
// thread's last error. The result is false every time, so a bool function can fail with a single
// return statement.
bool FailWithLastError() {
  errno = ErrnoFromWindowsError(GetLastError());
  return false;
}

}  // namespace ravinelo

/*
 * Turns failures of the host's file calls into the program's error numbers and stops the run with
 * them. FileFailure gets its number from FileErrorNumber and passes the raw errno along as well.
 * RefuseForeignLink has no errno to map, so it hands over a worded reason with a fixed number.
 */
#include "runtime/file_errors.h"

#include <cerrno>
#include <optional>
#include <string>

#include "runtime/stops.h"
#include "sys/file_status.h"
#include "sys/messages.h"
#include "sys/paths.h"

namespace ravinelo {

int FileErrorNumber(int errno_value, FileAccess access, std::string_view name) {
  switch (errno_value) {
    case ENOENT:
      // ENOENT does not say which part of the path is missing, so the folder is checked first:
      // opening A/B.DAT to read gives kPathNotFound without folder A and kFileNotFound with it.
      if (!DirectoryExists(DirectoryOf(name))) return error::kPathNotFound;
      return access == FileAccess::kOpenRead ? error::kFileNotFound
                                             : error::kPathNotFound;
    case ENOTDIR:
      return error::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return error::kPathFileAccessError;
    case EROFS:
    case ETXTBSY:
    case EAGAIN:  // a lock held by another program
      return error::kPermissionDenied;
    case EMFILE:
    case ENFILE:
      return error::kTooManyFiles;
    case ENOSPC:
#ifdef EDQUOT  // a quota, where the system has them
    case EDQUOT:
#endif
      // Running out of space counts as kTooManyFiles while a file is being created, but as
      // kDiskFull for the other accesses.
      return access == FileAccess::kCreate ? error::kTooManyFiles
                                           : error::kDiskFull;
    case EFBIG:
      return error::kDiskFull;
    case ENXIO:
    case ENODEV:
      return error::kDeviceUnavailable;
    default:
      // When opening to read, an errno not listed above counts as a missing file; EIO alone stays
      // a device error.
      return access == FileAccess::kOpenRead && errno_value != EIO
                 ? error::kFileNotFound
                 : error::kDeviceIoError;
  }
}

void FileFailure(int errno_value, FileAccess access, std::string_view name,
                 const std::source_location& where) {
  FatalFileError(FileErrorNumber(errno_value, access, name), name, errno_value,
                 where);
}

namespace {

// The user's name, or the number where the system has no name for it.
std::string UserLabel(OwnerId owner) {
  const std::optional<std::string> name = UserName(owner);
  return name.has_value() ? *name : std::to_string(owner);
}

}  // namespace

void RefuseForeignLink(const ForeignLink& link,
                       const std::source_location& where) {
  FatalFileRefusal(
      error::kPathFileAccessError, link.path,
      Message("a symbolic link of user {1} in a folder of user "
              "{2}, not followed: only links of yours or of the "
              "folder's owner are",
              {UserLabel(link.link_owner), UserLabel(link.folder_owner)}),
      where);
}

}  // namespace ravinelo

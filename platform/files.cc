/*
 * Translates between the program's file names and error numbers and the POSIX calls beneath. Names
 * are split at the last slash, and the pieces serve both the search for a name in another letter
 * case and the choice between a missing file and a missing directory. Failures to open end in
 * FileFailure or FatalFileError, which do not return, so descriptors are closed before either is
 * called.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/stops.h"

namespace ravinelo {
namespace {

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string DirectoryOf(std::string_view path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string_view BaseNameOf(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string PathBeside(std::string_view path, std::string_view name) {
  // Keeps the prefix up to and including the slash: "a/b" with "c" gives "a/c", and a bare "b"
  // gives "c" where DirectoryOf would lead to "./c".
  std::string beside(path.substr(0, path.size() - BaseNameOf(path).size()));
  beside += name;
  return beside;
}

int FileErrorNumber(int errno_value, FileAccess access, std::string_view name) {
  switch (errno_value) {
    case ENOENT:
      // ENOENT alone does not tell a missing file from a missing directory, so the directory is
      // probed. Only an open for reading can end as file not found; creating a file maps to path
      // not found either way.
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
    case EDQUOT:
      return access == FileAccess::kCreate ? error::kTooManyFiles
                                           : error::kDiskFull;
    case EFBIG:
      return error::kDiskFull;
    case ENXIO:
    case ENODEV:
      return error::kDeviceUnavailable;
    default:
      // An errno not listed above counts as file not found when opening to read, except EIO, which
      // stays a device error for every kind of access.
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

std::string ResolveFileName(std::string_view name) {
  std::string exact(name);
  struct stat st;
  // lstat does not follow links, so a broken link under the exact name is kept and no entry in
  // another case takes its place.
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  const std::string base(BaseNameOf(name));
  const std::string directory = DirectoryOf(name);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return exact;
  std::string found;
  int matches = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, base.c_str()) == 0) {
      found = entry->d_name;
      ++matches;
    }
  }
  ::closedir(dir);
  // With both "Data" and "DATA" present, a request for "data" is ambiguous, so the name goes back
  // unchanged and the later open reports the failure.
  if (matches != 1) return exact;
  return PathBeside(name, found);
}

bool FileExists(std::string_view name) {
  struct stat st;
  return ::lstat(std::string(name).c_str(), &st) == 0;
}

std::string ExecutableDirectory() {
  std::vector<char> path(PATH_MAX);
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path short without an error, so a completely filled buffer may hold only
  // part of it and is treated as unknown.
  if (length <= 0 || static_cast<std::size_t>(length) == path.size()) return {};
  return DirectoryOf(std::string_view(path.data(), length));
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0)
      errno = ENOSPC;  // a write that takes nothing has run out of room
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool LockedByAnotherProgram(int fd, bool for_writing) {
  // LOCK_NB makes a conflicting lock fail at once instead of waiting. Only EWOULDBLOCK means
  // locked; another failure, such as a file system without flock, falls through to the record-lock
  // query.
  if (::flock(fd, (for_writing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 &&
      errno == EWOULDBLOCK) {
    return true;
  }
  // Open-file-description locks see every record lock of other programs,
  // traditional ones included.
  struct flock lock = {};
  // The zeroed start and length make the query cover the whole file, and F_OFD_GETLK requires the
  // zeroed l_pid.
  lock.l_type = for_writing ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  // The kernel sets l_type to F_UNLCK when nothing conflicts; a query that fails counts as no
  // lock.
  return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

int OpenFileToRead(const std::string& name, const std::source_location& where) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) FileFailure(errno, FileAccess::kOpenRead, name, where);
  struct stat st;
  int system_error = 0;
  int refusal = 0;
  if (::fstat(fd, &st) != 0) {
    system_error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    system_error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    refusal = error::kPathFileAccessError;
  } else if (LockedByAnotherProgram(fd, false)) {
    refusal = error::kPermissionDenied;
  }
  // system_error already holds the errno, which close could overwrite.
  if (system_error != 0 || refusal != 0) ::close(fd);
  if (system_error != 0) {
    FileFailure(system_error, FileAccess::kOpenRead, name, where);
  }
  if (refusal != 0) FatalFileError(refusal, name, 0, where);
  return fd;
}

}  // namespace ravinelo

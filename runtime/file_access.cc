#include "runtime/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/stops.h"
#include "sys/locks.h"
#include "sys/paths.h"

namespace ravinelo {

std::string ResolveFileName(std::string_view name) {
  std::string exact(name);
  struct stat st;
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
  if (matches != 1) return exact;
  return PathBeside(name, found);
}

bool FileExists(std::string_view name) {
  struct stat st;
  return ::lstat(std::string(name).c_str(), &st) == 0;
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
  if (system_error != 0 || refusal != 0) ::close(fd);
  if (system_error != 0) {
    FileFailure(system_error, FileAccess::kOpenRead, name, where);
  }
  if (refusal != 0) FatalFileError(refusal, name, 0, where);
  return fd;
}

}  // namespace ravinelo

/*
 * Finds a file by name and opens it for reading, settling every refusal before a descriptor is
 * handed out. OpenFileToRead opens first and then examines the open descriptor, so its checks
 * concern the very file that will be read. LockedAfterWaiting serves both loads and saves.
 * ResolveFileName is a separate step: OpenFileToRead uses the name it is given without a
 * letter-case search.
 */
#include "runtime/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "pc/host.h"
#include "runtime/file_versions.h"
#include "runtime/stops.h"
#include "sys/guarded_files.h"
#include "sys/locks.h"
#include "sys/paths.h"
#include "sys/signals.h"

namespace ravinelo {
namespace {

constexpr std::chrono::milliseconds kLockPatience{2000};
constexpr std::chrono::milliseconds kLockRetryStep{20};

}  // namespace

std::string ResolveFileName(std::string_view name) {
  std::string exact(name);
  struct stat st;
  // lstat does not follow links, so a broken link counts as an exact match and no search is made.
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
  // With DATA.TXT and Data.txt both present, a request for data.txt counts two matches and keeps
  // its name rather than picking one.
  if (matches != 1) return exact;
  return PathBeside(name, found);
}

bool FileExists(std::string_view name) {
  struct stat st;
  return ::lstat(std::string(name).c_str(), &st) == 0;
}

bool LockedAfterWaiting(int fd, bool for_writing) {
  const auto give_up = std::chrono::steady_clock::now() + kLockPatience;
  // The lock is tested before the clock, so an unlocked file costs no wait; a held one is retried
  // at most about 100 times (2000 ms in steps of 20).
  while (LockedByAnotherProgram(fd, for_writing)) {
    if (std::chrono::steady_clock::now() >= give_up) return true;
    // A load may stop here as between two blocks of a long read; a save
    // waits on, since a save in progress is finished before the end.
    if (const int end = EndRequested(); end != 0 && !for_writing) {
      throw SignalStop{end};
    }
    std::this_thread::sleep_for(kLockRetryStep);
  }
  return false;
}

int OpenFileToRead(const std::string& name, const std::source_location& where) {
  GuardedFile found = OpenGuarded(name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (found.refused) RefuseForeignLink(found.link, where);
  if (!found.file.valid()) {
    FileFailure(found.error, FileAccess::kOpenRead, found.path, where);
  }
  const int fd = found.file.get();
  struct stat st;
  int system_error = 0;
  int refusal = 0;
  // The lock test comes last, so only a regular file is ever waited for.
  if (::fstat(fd, &st) != 0) {
    system_error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    system_error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    refusal = error::kPathFileAccessError;
  } else if (LockedAfterWaiting(fd, false)) {
    refusal = error::kPermissionDenied;
  }
  if (system_error != 0) {
    FileFailure(system_error, FileAccess::kOpenRead, found.path, where);
  }
  if (refusal != 0) FatalFileError(refusal, found.path, 0, where);
  RememberVersion(found.path, FileIdentity::Of(st));
  // The descriptor now belongs to the caller, who must close it.
  return found.file.Release();
}

}  // namespace ravinelo

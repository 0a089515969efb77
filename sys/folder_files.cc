#include "sys/folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

#include "sys/descriptor.h"
#include "sys/retry.h"

namespace ravinelo {
namespace {

// Visits every entry of `dir`, then closes it.
void VisitAndClose(DIR* dir,
                   const std::function<void(std::string_view name)>& visit) {
  while (const dirent* entry = ::readdir(dir)) visit(entry->d_name);
  ::closedir(dir);
}

}  // namespace

bool ForEachEntry(const std::string& path,
                  const std::function<void(std::string_view name)>& visit) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return false;
  VisitAndClose(dir, visit);
  return true;
}

void ForEachEntryIn(int folder,
                    const std::function<void(std::string_view name)>& visit) {
  const int listing = ::dup(folder);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    CloseDescriptor(listing);
    return;
  }
  // The copy shares its position with `folder`: from the start.
  ::rewinddir(dir);
  VisitAndClose(dir, visit);
}

bool RenameInFolder(int folder, const std::string& from,
                    const std::string& to) {
  return RetryOnInterrupt([&] {
           return ::renameat(folder, from.c_str(), folder, to.c_str());
         }) == 0;
}

bool RenameWithoutReplacing(int folder, const std::string& from,
                            const std::string& to) {
  if (RetryOnInterrupt([&] {
        return ::renameat2(folder, from.c_str(), folder, to.c_str(),
                           RENAME_NOREPLACE);
      }) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot rename without replacing: a second name made
  // only where none is, then the first one removed.
  if (RetryOnInterrupt([&] {
        return ::linkat(folder, from.c_str(), folder, to.c_str(), 0);
      }) != 0) {
    return false;
  }
  RetryOnInterrupt([&] { return ::unlinkat(folder, from.c_str(), 0); });
  return true;
}

bool RemoveFromFolder(int folder, const std::string& name) {
  return RetryOnInterrupt(
             [&] { return ::unlinkat(folder, name.c_str(), 0); }) == 0;
}

namespace {

// Whether the process `maker` has ended.
bool Ended(ProcessId maker) {
  return maker > 0 && maker <= std::numeric_limits<pid_t>::max() &&
         ::kill(static_cast<pid_t>(maker), 0) != 0 && errno == ESRCH;
}

// The entry `name` of `folder` opened to read and locked, when it is a
// regular file that no live process holds locked and `owned` allows its
// owner.
Descriptor OpenUnlocked(int folder, const std::string& name,
                        bool (*owned)(uid_t owner)) {
  Descriptor fd(RetryOnInterrupt([&] {
    return ::openat(folder, name.c_str(),
                    O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  }));
  if (!fd.valid()) return fd;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      !owned(st.st_uid) || RetryOnInterrupt([&] {
                             return ::flock(fd.get(), LOCK_EX | LOCK_NB);
                           }) != 0) {
    fd.Close();
  }
  return fd;
}

}  // namespace

void RemoveIfAbandoned(int folder, const std::string& name, ProcessId maker) {
  if (!Ended(maker)) return;
  if (OpenUnlocked(folder, name, [](uid_t) { return true; }).valid()) {
    RemoveFromFolder(folder, name);
  }
}

Descriptor TakeAbandoned(int folder, const std::string& name, ProcessId maker) {
  if (!Ended(maker)) return Descriptor();
  return OpenUnlocked(folder, name,
                      [](uid_t owner) { return owner == ::geteuid(); });
}

}  // namespace ravinelo

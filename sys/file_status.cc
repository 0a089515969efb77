#include "sys/file_status.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "sys/retry.h"

namespace ravinelo {
namespace {

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  if (S_ISLNK(mode)) return FileKind::kLink;
  return FileKind::kOther;
}

FileTime TimeOf(const struct timespec& time) {
  return {static_cast<std::int64_t>(time.tv_sec),
          static_cast<std::int64_t>(time.tv_nsec)};
}

FileStatus StatusFrom(const struct stat& st) {
  FileStatus status;
  status.kind = KindOf(st.st_mode);
  status.permissions = st.st_mode & 07777;
  status.owner = st.st_uid;
  status.group = st.st_gid;
  status.links = st.st_nlink;
  status.identity = {static_cast<std::uint64_t>(st.st_dev),
                     static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::int64_t>(st.st_size), TimeOf(st.st_mtim),
                     TimeOf(st.st_ctim)};
  return status;
}

}  // namespace

bool StatusOf(int fd, FileStatus* status) {
  struct stat st;
  if (RetryOnInterrupt([&] { return ::fstat(fd, &st); }) != 0) return false;
  *status = StatusFrom(st);
  return true;
}

bool StatusIn(int folder, const std::string& name, FileStatus* status) {
  struct stat st;
  if (RetryOnInterrupt([&] {
        return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
      }) != 0) {
    return false;
  }
  *status = StatusFrom(st);
  return true;
}

bool StatusOfName(const std::string& path, FileStatus* status) {
  struct stat st;
  if (RetryOnInterrupt([&] { return ::lstat(path.c_str(), &st); }) != 0) {
    return false;
  }
  *status = StatusFrom(st);
  return true;
}

OwnerId CurrentUser() { return ::geteuid(); }

std::optional<std::string> UserName(OwnerId owner) {
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16 * 1024);
  if (::getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr) {
    return std::string(found->pw_name);
  }
  return std::nullopt;
}

}  // namespace ravinelo

#include "runtime/field_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <vector>

#include "runtime/field_reader.h"
#include "runtime/file_access.h"
#include "runtime/stops.h"
#include "sys/locks.h"
#include "sys/paths.h"
#include "sys/write_all.h"

namespace ravinelo {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// `path` with every symbolic link at its end followed, so that a save
// replaces the file the link points to and keeps the link.
std::string FollowLinks(std::string path, const std::source_location& where) {
  std::vector<char> target(PATH_MAX);
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    const ssize_t length =
        ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
      FileFailure(errno, FileAccess::kCreate, path, where);
    }
    std::string next(target.data(), static_cast<std::size_t>(length));
    path = next.starts_with('/') ? next : PathBeside(path, next);
  }
  FileFailure(ELOOP, FileAccess::kCreate, path, where);
}

// The name of the temporary file of a save of `base` by process `pid`.
std::string TemporaryName(std::string_view base, pid_t pid, unsigned n) {
  return "." + std::string(base) + "." + std::to_string(pid) + "-" +
         std::to_string(n) + ".tmp";
}

// The process whose save of `base` the directory entry `entry` is the
// temporary file of, or 0 when it is no such file.
pid_t TemporaryOwner(std::string_view entry, std::string_view base) {
  if (!entry.starts_with('.') || !entry.ends_with(".tmp")) return 0;
  entry = entry.substr(1, entry.size() - 5);
  if (!entry.starts_with(base) || entry.size() <= base.size() ||
      entry[base.size()] != '.') {
    return 0;
  }
  entry.remove_prefix(base.size() + 1);
  const auto dash = entry.find('-');
  if (dash == std::string_view::npos || dash + 1 == entry.size()) return 0;
  pid_t pid = 0;
  const char* end = entry.data() + dash;
  if (std::from_chars(entry.data(), end, pid).ptr != end || pid <= 0) return 0;
  for (char c : entry.substr(dash + 1)) {
    if (c < '0' || c > '9') return 0;
  }
  return pid;
}

// Removes the temporary files that saves of `target` killed before they
// finished left beside it: those whose process has ended and that no live
// process holds locked. Whatever cannot be removed stays; the save goes on.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string base(BaseNameOf(target));
  DIR* dir = ::opendir(DirectoryOf(target).c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = TemporaryOwner(entry->d_name, base);
    if (owner == 0 || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    const std::string path = PathBeside(target, entry->d_name);
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// The size of CarriableText(text).
std::size_t CarriedSize(std::string_view text) {
  std::size_t size = 0;
  for (char byte : text) size += FieldCanCarry(byte);
  return size;
}

}  // namespace

std::string CarriableText(std::string_view text) {
  std::string carried;
  for (char byte : text) {
    if (FieldCanCarry(byte)) carried += byte;
  }
  return carried;
}

FieldWriter::FieldWriter(std::string_view file_name,
                         const std::source_location& where)
    : target_(FollowLinks(ResolveFileName(file_name), where)) {
  struct stat old;
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists) {
    // A file without any write permission bit is read-only, also for the
    // superuser; a directory or a device is not replaced either.
    if (S_ISDIR(old.st_mode)) {
      FileFailure(EISDIR, FileAccess::kCreate, target_, where);
    }
    if (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0) {
      FatalFileError(error::kPathFileAccessError, target_,
                     S_ISREG(old.st_mode) ? EACCES : 0, where);
    }
    if (::access(target_.c_str(), W_OK) != 0) {
      FileFailure(errno, FileAccess::kCreate, target_, where);
    }
  } else if (errno != ENOENT) {
    FileFailure(errno, FileAccess::kCreate, target_, where);
  }
  if (exists) {
    // Held until the new content is in place, so that a program that
    // honours locks does not start on the old file meanwhile.
    lock_fd_ = ::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (lock_fd_ < 0) FileFailure(errno, FileAccess::kCreate, target_, where);
    if (LockedByAnotherProgram(lock_fd_, true)) {
      Refuse(error::kPermissionDenied, where);
    }
  }
  RemoveStaleTemporaries(target_);

  // The new content goes to a file of its own beside the target, which
  // replaces the target only when it is complete. Its lock tells later
  // saves that it is not stale.
  const std::string base(BaseNameOf(target_));
  static unsigned counter = 0;
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporary_ =
        PathBeside(target_, TemporaryName(base, ::getpid(), counter++));
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
      const int cause = errno;
      temporary_.clear();
      Fail(cause, FileAccess::kCreate, where);
    }
  }
  // Where the file system has no locks, its process id in its name alone
  // keeps it from being taken for stale.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  if (exists) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      // Keeping the owner is possible only for the superuser; otherwise the
      // file becomes the saver's, as a file written anew would.
      [[maybe_unused]] const int kept = ::fchown(fd_, old.st_uid, old.st_gid);
    }
    if (::fchmod(fd_, old.st_mode & 07777) != 0) {
      Fail(errno, FileAccess::kCreate, where);
    }
  }
  buffer_.reserve(kBufferSize);
}

FieldWriter::~FieldWriter() { Abandon(); }

void FieldWriter::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

void FieldWriter::Fail(int errno_value, FileAccess access,
                       const std::source_location& where) {
  Abandon();
  FileFailure(errno_value, access, target_, where);
}

void FieldWriter::Refuse(int error_number, const std::source_location& where) {
  Abandon();
  FatalFileError(error_number, target_, 0, where);
}

void FieldWriter::WriteRecord(std::span<const std::string> texts,
                              const std::source_location& where) {
  // A text that would not read back (with its opening quote it reaches the
  // field limit) is refused before any of the line is written.
  for (const std::string& text : texts) {
    if (CarriedSize(text) + 1 >= kFieldByteLimit) {
      Refuse(error::kIllegalFunctionCall, where);
    }
  }
  bool first = true;
  for (const std::string& text : texts) {
    if (!first) buffer_ += ',';
    first = false;
    buffer_ += '"';
    for (char byte : text) {
      if (FieldCanCarry(byte)) buffer_ += byte;
    }
    buffer_ += '"';
  }
  buffer_ += "\r\n";
  if (buffer_.size() >= kBufferSize) Flush(where);
}

void FieldWriter::Flush(const std::source_location& where) {
  if (!WriteAll(fd_, buffer_)) Fail(errno, FileAccess::kWrite, where);
  buffer_.clear();
}

void FieldWriter::Close(const std::source_location& where) {
  if (fd_ < 0) return;
  Flush(where);
  if (::fsync(fd_) != 0) {
    Fail(errno, FileAccess::kWrite, where);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    Fail(errno, FileAccess::kWrite, where);
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Fail(errno, FileAccess::kWrite, where);
  }
  temporary_.clear();
  const int lock_fd = lock_fd_;
  lock_fd_ = -1;
  if (lock_fd >= 0 && ::close(lock_fd) != 0) {
    FileFailure(errno, FileAccess::kWrite, target_, where);
  }
  // The new name must reach the disk as well.
  const std::string directory = DirectoryOf(target_);
  const int dir_fd =
      ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) FileFailure(errno, FileAccess::kWrite, target_, where);
  const bool synced = ::fsync(dir_fd) == 0;
  const int sync_errno = errno;
  const bool closed = ::close(dir_fd) == 0;
  if (!synced || !closed) {
    FileFailure(synced ? errno : sync_errno, FileAccess::kWrite, target_,
                where);
  }
}

}  // namespace ravinelo

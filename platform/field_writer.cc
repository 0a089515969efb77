#include "platform/field_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/files.h"
#include "platform/stops.h"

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
      FatalError(FileErrorNumber(errno, FileAccess::kCreate, path), where);
    }
    std::string next(target.data(), static_cast<std::size_t>(length));
    path = next.starts_with('/') ? next : PathBeside(path, next);
  }
  FatalError(FileErrorNumber(ELOOP, FileAccess::kCreate, path), where);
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
    if (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0) {
      FatalError(error::kPathFileAccessError, where);
    }
    if (::access(target_.c_str(), W_OK) != 0) {
      FatalError(FileErrorNumber(errno, FileAccess::kCreate, target_), where);
    }
  } else if (errno != ENOENT) {
    FatalError(FileErrorNumber(errno, FileAccess::kCreate, target_), where);
  }

  // The new content goes to a file of its own beside the target, which
  // replaces the target only when it is complete.
  const std::string base(BaseNameOf(target_));
  static unsigned counter = 0;
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporary_ =
        PathBeside(target_, "." + base + "." + std::to_string(::getpid()) +
                                "-" + std::to_string(counter++) + ".tmp");
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
      const int number = FileErrorNumber(errno, FileAccess::kCreate, target_);
      temporary_.clear();
      FatalError(number, where);
    }
  }
  if (exists) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      // Keeping the owner is possible only for the superuser; otherwise the
      // file becomes the saver's, as a file written anew would.
      [[maybe_unused]] const int kept = ::fchown(fd_, old.st_uid, old.st_gid);
    }
    if (::fchmod(fd_, old.st_mode & 07777) != 0) {
      Fail(FileErrorNumber(errno, FileAccess::kCreate, target_), where);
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
}

void FieldWriter::Fail(int error_number, const std::source_location& where) {
  Abandon();
  FatalError(error_number, where);
}

void FieldWriter::WriteRecord(std::span<const std::string> texts,
                              const std::source_location& where) {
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
  if (!WriteAll(fd_, buffer_)) {
    Fail(FileErrorNumber(errno, FileAccess::kWrite, target_), where);
  }
  buffer_.clear();
}

void FieldWriter::Close(const std::source_location& where) {
  if (fd_ < 0) return;
  Flush(where);
  if (::fsync(fd_) != 0) {
    Fail(FileErrorNumber(errno, FileAccess::kWrite, target_), where);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    Fail(FileErrorNumber(errno, FileAccess::kWrite, target_), where);
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Fail(FileErrorNumber(errno, FileAccess::kWrite, target_), where);
  }
  temporary_.clear();
  // The new name must reach the disk as well.
  const std::string directory = DirectoryOf(target_);
  const int dir_fd =
      ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    FatalError(FileErrorNumber(errno, FileAccess::kWrite, target_), where);
  }
  const bool synced = ::fsync(dir_fd) == 0;
  const int sync_errno = errno;
  const bool closed = ::close(dir_fd) == 0;
  if (!synced || !closed) {
    FatalError(FileErrorNumber(synced ? errno : sync_errno, FileAccess::kWrite,
                               target_),
               where);
  }
}

}  // namespace ravinelo

#include "runtime/field_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <optional>
#include <vector>

#include "runtime/field_reader.h"
#include "runtime/file_access.h"
#include "runtime/file_versions.h"
#include "runtime/stops.h"
#include "sys/guarded_files.h"
#include "sys/locks.h"
#include "sys/paths.h"
#include "sys/retry.h"
#include "sys/write_all.h"

namespace ravinelo {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// The most names tried for a kept version: <name>.other to .other-1000.
constexpr int kMostKeptVersions = 1000;

// The process whose save of `base` the directory entry `entry` is the
// temporary file of (".<base>.<pid>-<letters and digits>.tmp"), or 0 when
// it is no such file.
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
    if (!std::isalnum(static_cast<unsigned char>(c))) return 0;
  }
  return pid;
}

// Removes the temporary files that saves of `base` in `folder`, killed
// before they finished, left beside it: those whose process has ended and
// that no live process holds locked. Whatever cannot be removed stays; the
// save goes on. Nothing is done in a folder that may not be listed.
void RemoveStaleTemporaries(int folder, const std::string& base) {
  const int listing = ::dup(folder);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    CloseDescriptor(listing);
    return;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = TemporaryOwner(entry->d_name, base);
    if (owner == 0 || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    const Descriptor fd(RetryOnInterrupt([&] {
      return ::openat(folder, entry->d_name,
                      O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    }));
    if (!fd.valid()) continue;
    struct stat st;
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
        RetryOnInterrupt(
            [&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) == 0) {
      ::unlinkat(folder, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

// The permission bits a file created anew gets: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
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
                         const std::source_location& where) {
  OpenTarget(file_name, where);
  RemoveStaleTemporaries(folder_.get(), name_);
  if (old_.valid()) {
    const std::optional<FileIdentity> seen = RememberedVersion(target_);
    changed_on_disk_ =
        seen.has_value() && !(*seen == FileIdentity::Of(old_stat_));
    // A rename would give the name a new file: one without the other hard
    // links, the extended attributes and the access control list of the
    // old one, and refused where the sticky folder forbids it.
    struct stat folder_stat;
    if (::fstat(folder_.get(), &folder_stat) != 0) {
      Fail(errno, FileAccess::kCreate, where);
    }
    in_place_ = old_stat_.st_nlink > 1 || HasExtendedAttributes(old_.get()) ||
                StickyFolderRefusesRename(folder_stat, old_stat_);
  }
  if (!in_place_) in_place_ = !PrepareTemporary(where);
  open_ = true;
  buffer_.reserve(kBufferSize);
}

void FieldWriter::OpenTarget(std::string_view file_name,
                             const std::source_location& where) {
  const std::string name = ResolveFileName(file_name);
  // Each attempt after the first follows a save of another program that
  // went through, so many programs saving at once all get their turn.
  constexpr int kAttempts = 1000;
  for (int attempt = 1;; ++attempt) {
    GuardedFile found = OpenGuarded(name, O_RDWR | O_NONBLOCK | O_NOCTTY);
    if (found.refused) RefuseForeignLink(found.link, where);
    target_ = found.path;
    if (!found.folder.valid() ||
        (!found.file.valid() && found.error != ENOENT)) {
      FileFailure(found.error, FileAccess::kCreate, target_, where);
    }
    folder_ = std::move(found.folder);
    folder_listable_ = found.folder_listable;
    name_ = found.name;
    old_ = std::move(found.file);
    if (!old_.valid()) return;  // a new file
    if (::fstat(old_.get(), &old_stat_) != 0) {
      Fail(errno, FileAccess::kCreate, where);
    }
    // A file without any write permission bit is read-only, also for the
    // superuser; a device or a FIFO is not replaced either.
    if (!S_ISREG(old_stat_.st_mode) || (old_stat_.st_mode & 0222) == 0) {
      const int cause = S_ISREG(old_stat_.st_mode) ? EACCES : 0;
      Abandon();
      FatalFileError(error::kPathFileAccessError, target_, cause, where);
    }
    // Held until the new content is in place, so that a program that
    // honours locks does not start on the old file meanwhile.
    if (LockedAfterWaiting(old_.get(), true)) {
      Refuse(error::kPermissionDenied, where);
    }
    // While the lock was awaited another program's save may have put a new
    // file under the name: the save works on the file the name holds now.
    // One that rewrote the file in place meanwhile has changed what it is:
    // what the save compares is taken now, under the lock.
    struct stat now;
    if (::fstatat(folder_.get(), name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) ==
            0 &&
        now.st_dev == old_stat_.st_dev && now.st_ino == old_stat_.st_ino) {
      if (::fstat(old_.get(), &old_stat_) != 0) {
        Fail(errno, FileAccess::kCreate, where);
      }
      return;
    }
    if (attempt == kAttempts) Refuse(error::kPermissionDenied, where);
    Abandon();
  }
}

std::string FieldWriter::TemporaryPrefix() const {
  return "." + name_ + "." + std::to_string(::getpid()) + "-";
}

bool FieldWriter::PrepareTemporary(const std::source_location& where) {
  temporary_fd_ =
      CreateUniqueFile(folder_.get(), TemporaryPrefix(), ".tmp", &temporary_);
  if (!temporary_fd_.valid()) {
    const int cause = errno;
    temporary_.clear();
    Fail(cause, FileAccess::kCreate, where);
  }
  // Its lock tells later saves that it is not stale; where the file system
  // has no locks, the process id in its name alone does.
  RetryOnInterrupt(
      [&] { return ::flock(temporary_fd_.get(), LOCK_EX | LOCK_NB); });
  const mode_t mode = old_.valid() ? old_stat_.st_mode & 07777 : NewFileMode();
  // Owner and group first, while only the user may read it; the mode after,
  // since a change of owner clears the set-id bits.
  if (old_.valid() &&
      !GiveOwnership(temporary_fd_.get(), old_stat_.st_uid, old_stat_.st_gid)) {
    temporary_fd_.Close();
    ::unlinkat(folder_.get(), temporary_.c_str(), 0);
    temporary_.clear();
    return false;
  }
  if (RetryOnInterrupt([&] { return ::fchmod(temporary_fd_.get(), mode); }) !=
      0) {
    Fail(errno, FileAccess::kCreate, where);
  }
  return true;
}

FieldReader FieldWriter::CurrentContent(const std::source_location& where) {
  const int fd =
      RetryOnInterrupt([&] { return ::fcntl(old_.get(), F_DUPFD_CLOEXEC, 0); });
  if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    const int cause = errno;
    if (fd >= 0) CloseDescriptor(fd);
    Fail(cause, FileAccess::kRead, where);
  }
  return FieldReader::OfOpenFile(fd, target_);
}

void FieldWriter::KeepOtherVersion(const std::source_location& where) {
  std::string copy_name;
  Descriptor copy =
      CreateUniqueFile(folder_.get(), TemporaryPrefix(), ".tmp", &copy_name);
  if (!copy.valid()) {
    const int cause = errno;
    Abandon();
    FileFailure(cause, FileAccess::kCreate,
                PathBeside(target_, name_ + ".other"), where);
  }
  RetryOnInterrupt([&] { return ::flock(copy.get(), LOCK_EX | LOCK_NB); });
  // The group where the user may give it (one of the user's groups), the
  // owner only where the user may give files away; the mode after, since a
  // change of owner clears the set-id bits.
  GiveOwnership(copy.get(), old_stat_.st_uid, old_stat_.st_gid);
  std::string kept_name;
  bool kept = CopyContent(old_.get(), copy.get()) &&
              RetryOnInterrupt([&] {
                return ::fchmod(copy.get(), old_stat_.st_mode & 07777);
              }) == 0 &&
              RetryOnInterrupt([&] { return ::fsync(copy.get()); }) == 0;
  // The first free name; one that something else has is passed over.
  for (int number = 1; kept; ++number) {
    kept_name = name_ + ".other";
    if (number > 1) kept_name += "-" + std::to_string(number);
    if (RenameWithoutReplacing(folder_.get(), copy_name, kept_name)) break;
    if (errno != EEXIST || number == kMostKeptVersions) kept = false;
  }
  const std::string kept_path = PathBeside(target_, kept_name);
  if (!kept) {
    const int cause = errno;
    copy.Close();
    ::unlinkat(folder_.get(), copy_name.c_str(), 0);
    Abandon();
    FileFailure(
        cause, FileAccess::kWrite,
        kept_name.empty() ? PathBeside(target_, name_ + ".other") : kept_path,
        where);
  }
  NoteKeptVersion(target_, kept_path);
  if (copy.Close() != 0) {
    const int cause = errno;
    Abandon();
    FileFailure(cause, FileAccess::kWrite, kept_path, where);
  }
}

FieldWriter::~FieldWriter() { Abandon(); }

void FieldWriter::Abandon() {
  temporary_fd_.Close();
  if (!temporary_.empty()) {
    ::unlinkat(folder_.get(), temporary_.c_str(), 0);
  }
  temporary_.clear();
  old_.Close();
  folder_.Close();
  open_ = false;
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
  // In place the file is not touched before the copy of its old bytes is
  // made at closing, so the new content waits in memory until then.
  if (!in_place_ && buffer_.size() >= kBufferSize) Flush(where);
}

void FieldWriter::Flush(const std::source_location& where) {
  if (!WriteAll(temporary_fd_.get(), buffer_)) {
    Fail(errno, FileAccess::kWrite, where);
  }
  buffer_.clear();
}

void FieldWriter::Close(const std::source_location& where) {
  if (!open_) return;
  if (in_place_) {
    CloseInPlace(where);
  } else {
    CloseByRename(where);
  }
  if (const int cause = SyncFolder(); cause != 0) {
    Fail(cause, FileAccess::kWrite, where);
  }
  open_ = false;
  if (folder_.Close() != 0 && errno == EIO) {
    FileFailure(errno, FileAccess::kWrite, target_, where);
  }
}

void FieldWriter::CloseByRename(const std::source_location& where) {
  Flush(where);
  if (RetryOnInterrupt([&] { return ::fsync(temporary_fd_.get()); }) != 0) {
    Fail(errno, FileAccess::kWrite, where);
  }
  if (::renameat(folder_.get(), temporary_.c_str(), folder_.get(),
                 name_.c_str()) != 0) {
    Fail(errno, FileAccess::kWrite, where);
  }
  temporary_.clear();
  struct stat st;
  if (::fstat(temporary_fd_.get(), &st) == 0) {
    RememberVersion(target_, FileIdentity::Of(st));
  }
  if (temporary_fd_.Close() != 0 || old_.Close() != 0) {
    const int cause = errno;
    folder_.Close();
    FileFailure(cause, FileAccess::kWrite, target_, where);
  }
}

void FieldWriter::CloseInPlace(const std::source_location& where) {
  // The old bytes go beside the file first, and reach the disk with their
  // name, before the file itself is touched.
  std::string copy_name;
  Descriptor copy =
      CreateUniqueFile(folder_.get(), TemporaryPrefix(), ".bak", &copy_name);
  if (!copy.valid()) Fail(errno, FileAccess::kCreate, where);
  if (!CopyContent(old_.get(), copy.get()) ||
      RetryOnInterrupt([&] { return ::fsync(copy.get()); }) != 0) {
    const int cause = errno;
    copy.Close();
    ::unlinkat(folder_.get(), copy_name.c_str(), 0);
    Fail(cause, FileAccess::kWrite, where);
  }
  if (const int cause = SyncFolder(); cause != 0) {
    copy.Close();
    ::unlinkat(folder_.get(), copy_name.c_str(), 0);
    Fail(cause, FileAccess::kWrite, where);
  }
  if (!ReplaceContent(old_.get(), buffer_) ||
      RetryOnInterrupt([&] { return ::fsync(old_.get()); }) != 0) {
    const int cause = errno;
    // The old bytes back from the copy; the copy stays where that fails.
    if (CopyContent(copy.get(), old_.get()) &&
        RetryOnInterrupt([&] { return ::fsync(old_.get()); }) == 0) {
      ::unlinkat(folder_.get(), copy_name.c_str(), 0);
    }
    Fail(cause, FileAccess::kWrite, where);
  }
  struct stat st;
  if (::fstat(old_.get(), &st) == 0) {
    RememberVersion(target_, FileIdentity::Of(st));
  }
  buffer_.clear();
  // The file holds the new content on disk: the copy has served.
  ::unlinkat(folder_.get(), copy_name.c_str(), 0);
  if (copy.Close() != 0 || old_.Close() != 0) {
    const int cause = errno;
    folder_.Close();
    FileFailure(cause, FileAccess::kWrite, target_, where);
  }
}

int FieldWriter::SyncFolder() {
  if (!folder_listable_) return 0;
  if (RetryOnInterrupt([&] { return ::fsync(folder_.get()); }) != 0 &&
      errno == EIO) {
    return EIO;
  }
  return 0;
}

}  // namespace ravinelo

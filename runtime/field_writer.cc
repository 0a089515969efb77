#include "runtime/field_writer.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "runtime/field_reader.h"
#include "runtime/file_access.h"
#include "runtime/file_versions.h"
#include "runtime/stops.h"
#include "sys/folder_files.h"
#include "sys/guarded_files.h"
#include "sys/locks.h"
#include "sys/messages.h"
#include "sys/paths.h"
#include "sys/process.h"
#include "sys/write_all.h"

namespace ravinelo {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// The largest old content a save in place keeps in memory where the folder
// takes no copy of it; a larger file there is not saved.
constexpr std::size_t kMostBytesKeptInMemory = 16 * 1024 * 1024;
// The most names tried for a kept version: <name>.other to .other-1000.
constexpr int kMostKeptVersions = 1000;

// Removes the temporary files that saves of `base` in `folder`, killed
// before they finished, left beside it: those whose process has ended and
// that no live process holds locked. Whatever cannot be removed stays; the
// save goes on. Nothing is done in a folder that may not be listed.
void RemoveStaleTemporaries(int folder, const std::string& base) {
  ForEachEntryIn(folder, [&](std::string_view entry) {
    const ProcessId owner = SaveLeftoverMaker(entry, base, ".tmp");
    if (owner != 0) RemoveIfAbandoned(folder, std::string(entry), owner);
  });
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
  MendAfterCutSave(folder_.get(), name_, target_,
                   old_.valid() ? old_.get() : -1);
  if (old_.valid()) {
    if (!StatusOf(old_.get(), &old_status_)) {
      Fail(errno, FileAccess::kCreate, where);
    }
    const std::optional<FileIdentity> seen = RememberedVersion(target_);
    changed_on_disk_ = seen.has_value() && *seen != old_status_.identity;
    // A rename would give the name a new file: one without the other hard
    // links, the extended attributes and the access control list of the
    // old one, and refused where the sticky folder forbids it.
    FileStatus folder_status;
    if (!StatusOf(folder_.get(), &folder_status)) {
      Fail(errno, FileAccess::kCreate, where);
    }
    in_place_ = old_status_.links > 1 || HasExtendedAttributes(old_.get()) ||
                StickyFolderRefusesRename(folder_status, old_status_);
  }
  if (!in_place_) in_place_ = !PrepareTemporary(where);
  open_ = true;
  buffer_.reserve(kBufferSize);
}

void FieldWriter::OpenTarget(std::string_view file_name,
                             const std::source_location& where) {
  const std::string name = ResolveNameToSave(file_name);
  // Each attempt after the first follows a save of another program that
  // went through, so many programs saving at once all get their turn.
  constexpr int kAttempts = 1000;
  for (int attempt = 1;; ++attempt) {
    GuardedFile found = OpenGuarded(name, OpenTo::kReadAndWrite);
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
    if (!StatusOf(old_.get(), &old_status_)) {
      Fail(errno, FileAccess::kCreate, where);
    }
    // A file without any write permission bit is read-only, also for the
    // superuser; a device or a FIFO is not replaced either.
    const bool regular = old_status_.kind == FileKind::kRegular;
    if (!regular || (old_status_.permissions & kAnyWrite) == 0) {
      const int cause = regular ? EACCES : 0;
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
    FileStatus now;
    if (StatusIn(folder_.get(), name_, &now) &&
        now.identity.device == old_status_.identity.device &&
        now.identity.inode == old_status_.identity.inode) {
      if (!StatusOf(old_.get(), &old_status_)) {
        Fail(errno, FileAccess::kCreate, where);
      }
      return;
    }
    if (attempt == kAttempts) Refuse(error::kPermissionDenied, where);
    Abandon();
  }
}

std::string FieldWriter::TemporaryPrefix() const {
  return "." + name_ + "." + std::to_string(CurrentProcessId()) + "-";
}

bool FieldWriter::PrepareTemporary(const std::source_location& where) {
  temporary_fd_ =
      CreateUniqueFile(folder_.get(), TemporaryPrefix(), ".tmp", &temporary_);
  if (!temporary_fd_.valid()) {
    const int cause = errno;
    temporary_.clear();
    // A folder the user may not write, holding a file the user may: the
    // file is written in place.
    if (old_.valid() && (cause == EACCES || cause == EPERM)) return false;
    Fail(cause, FileAccess::kCreate, where);
  }
  // Its lock tells later saves that it is not stale; where the file system
  // has no locks, the process id in its name alone does.
  LockWhileOpen(temporary_fd_.get());
  const std::uint32_t permissions =
      old_.valid() ? old_status_.permissions : NewFilePermissions();
  // Owner and group first, while only the user may read it; the mode after,
  // since a change of owner clears the set-id bits.
  if (old_.valid() && !GiveOwnership(temporary_fd_.get(), old_status_.owner,
                                     old_status_.group)) {
    temporary_fd_.Close();
    RemoveFromFolder(folder_.get(), temporary_);
    temporary_.clear();
    return false;
  }
  if (!SetPermissions(temporary_fd_.get(), permissions)) {
    Fail(errno, FileAccess::kCreate, where);
  }
  return true;
}

FieldReader FieldWriter::CurrentContent(const std::source_location& where) {
  Descriptor reading = ReadFromStart(old_.get());
  if (!reading.valid()) Fail(errno, FileAccess::kRead, where);
  return FieldReader::OfOpenFile(reading.Release(), target_);
}

void FieldWriter::KeepOtherVersion(const std::source_location& where) {
  const std::string first_name = name_ + ".other";
  std::string copy_name;
  Descriptor copy =
      CreateUniqueFile(folder_.get(), TemporaryPrefix(), ".tmp", &copy_name);
  if (!copy.valid()) {
    const int cause = errno;
    Abandon();
    FileFailure(cause, FileAccess::kCreate, PathBeside(target_, first_name),
                where);
  }
  LockWhileOpen(copy.get());
  // The group where the user may give it (one of the user's groups), the
  // owner only where the user may give files away; the mode after, since a
  // change of owner clears the set-id bits.
  GiveOwnership(copy.get(), old_status_.owner, old_status_.group);
  std::string kept_name = first_name;
  bool kept = CopyContent(old_.get(), copy.get()) &&
              SetPermissions(copy.get(), old_status_.permissions) &&
              SyncToDisk(copy.get());
  // The first free name; one that something else has is passed over.
  for (int number = 1; kept; ++number) {
    kept_name = first_name;
    if (number > 1) kept_name += "-" + std::to_string(number);
    if (RenameWithoutReplacing(folder_.get(), copy_name, kept_name)) break;
    if (errno != EEXIST || number == kMostKeptVersions) kept = false;
  }
  const std::string kept_path = PathBeside(target_, kept_name);
  if (!kept) {
    const int cause = errno;
    copy.Close();
    RemoveFromFolder(folder_.get(), copy_name);
    Abandon();
    FileFailure(cause, FileAccess::kWrite, kept_path, where);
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
    RemoveFromFolder(folder_.get(), temporary_);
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
    folder_.Close();
    open_ = false;
    FailAfterReplacing(cause, where);
  }
  open_ = false;
  if (folder_.Close() != 0 && errno == EIO) FailAfterReplacing(EIO, where);
}

void FieldWriter::FailAfterReplacing(int errno_value,
                                     const std::source_location& where) {
  FatalFileRefusal(FileErrorNumber(errno_value, FileAccess::kWrite, target_),
                   target_,
                   Message("{1} once the new names were in place: they are "
                           "saved, but the disk may not hold them all",
                           {std::strerror(errno_value)}),
                   where);
}

void FieldWriter::CloseByRename(const std::source_location& where) {
  Flush(where);
  if (!SyncToDisk(temporary_fd_.get())) {
    Fail(errno, FileAccess::kWrite, where);
  }
  if (!RenameInFolder(folder_.get(), temporary_, name_)) {
    Fail(errno, FileAccess::kWrite, where);
  }
  temporary_.clear();
  FileStatus saved;
  if (StatusOf(temporary_fd_.get(), &saved)) {
    RememberVersion(target_, saved.identity);
  }
  if (temporary_fd_.Close() != 0 || old_.Close() != 0) {
    const int cause = errno;
    folder_.Close();
    FailAfterReplacing(cause, where);
  }
}

void FieldWriter::CloseInPlace(const std::source_location& where) {
  // The old bytes go beside the file first, and reach the disk with their
  // name, before the file itself is touched.
  std::string copy_name;
  Descriptor copy =
      CreateUniqueFile(folder_.get(), TemporaryPrefix(), ".bak", &copy_name);
  if (!copy.valid() && (errno == EACCES || errno == EPERM)) {
    CloseInPlaceWithoutCopy(where);
    return;
  }
  if (!copy.valid()) Fail(errno, FileAccess::kCreate, where);
  if (!CopyContent(old_.get(), copy.get()) || !SyncToDisk(copy.get())) {
    const int cause = errno;
    copy.Close();
    RemoveFromFolder(folder_.get(), copy_name);
    Fail(cause, FileAccess::kWrite, where);
  }
  if (const int cause = SyncFolder(); cause != 0) {
    copy.Close();
    RemoveFromFolder(folder_.get(), copy_name);
    Fail(cause, FileAccess::kWrite, where);
  }
  if (!ReplaceContent(old_.get(), buffer_) || !SyncToDisk(old_.get())) {
    const int cause = errno;
    // The old bytes back from the copy; where that fails too, the copy
    // stays, the shell names it, and the next load or save of the file
    // puts it back.
    if (CopyContent(copy.get(), old_.get()) && SyncToDisk(old_.get())) {
      RemoveFromFolder(folder_.get(), copy_name);
    } else {
      NoteForShell(
          Message("{1} may be damaged by a failed save; its old "
                  "content is kept in {2}",
                  {target_, PathBeside(target_, copy_name)}));
    }
    Fail(cause, FileAccess::kWrite, where);
  }
  FileStatus saved;
  if (StatusOf(old_.get(), &saved)) {
    RememberVersion(target_, saved.identity);
  }
  buffer_.clear();
  // The file holds the new content on disk: the copy has served.
  RemoveFromFolder(folder_.get(), copy_name);
  if (copy.Close() != 0 || old_.Close() != 0) {
    const int cause = errno;
    folder_.Close();
    FailAfterReplacing(cause, where);
  }
}

void FieldWriter::CloseInPlaceWithoutCopy(const std::source_location& where) {
  // The old bytes stay in memory, to be put back on a failure. The new
  // content goes over them with end-of-file bytes (0x1A) after it up to the
  // old length, in one write, before the file is cut: at every moment the
  // file reads as the old names or the new ones.
  std::string old_bytes;
  if (!ReadContent(old_.get(), kMostBytesKeptInMemory, &old_bytes)) {
    Fail(errno, FileAccess::kWrite, where);
  }
  if (!ReplaceContentEndMarked(old_.get(), buffer_, '\x1A') ||
      !SyncToDisk(old_.get())) {
    const int cause = errno;
    if (!ReplaceContentEndMarked(old_.get(), old_bytes, '\x1A') ||
        !SyncToDisk(old_.get())) {
      NoteForShell(
          Message("{1} may be damaged by a failed save, and its "
                  "folder takes no copy of its old content",
                  {target_}));
    }
    Fail(cause, FileAccess::kWrite, where);
  }
  FileStatus saved;
  if (StatusOf(old_.get(), &saved)) {
    RememberVersion(target_, saved.identity);
  }
  buffer_.clear();
  if (old_.Close() != 0) {
    const int cause = errno;
    folder_.Close();
    FailAfterReplacing(cause, where);
  }
}

int FieldWriter::SyncFolder() {
  if (!folder_listable_) return 0;
  if (!SyncToDisk(folder_.get()) && errno == EIO) {
    return EIO;
  }
  return 0;
}

}  // namespace ravinelo

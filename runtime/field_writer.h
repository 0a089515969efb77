// The sequential field writer: lists of texts as lines of double-quoted
// fields, put in place of the old file only once complete. Every failure
// stops the program through FatalError with its error number.
#ifndef RAVINELO_RUNTIME_FIELD_WRITER_H_
#define RAVINELO_RUNTIME_FIELD_WRITER_H_

#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "runtime/field_reader.h"
#include "runtime/file_errors.h"
#include "sys/descriptor.h"
#include "sys/file_status.h"

namespace ravinelo {

// Whether a quoted field can carry `byte`: a double quote would end the
// field, 0x1A ends the file and a NUL is dropped when the field is read.
constexpr bool FieldCanCarry(char byte) {
  return byte != '"' && byte != '\x1A' && byte != '\0';
}

// `text` without the bytes that a field cannot carry.
std::string CarriableText(std::string_view text);

// A save goes one of two ways. By rename: the new content goes to a
// temporary file beside the target (a random name, mode 0600 until it has
// the target's owner, group and mode), which replaces the target by rename
// only once it is complete and on disk. In place, where a rename would
// change the file in a way its owner would notice (its owner or group
// cannot be kept, it has other hard links, extended attributes or an access
// control list, or the folder is sticky and the file another user's): a
// copy of the old bytes goes beside it first and reaches the disk, then the
// file is rewritten and reaches the disk, then the copy is removed; a
// failure puts the old bytes back. Either way a failure leaves the old file
// as it was. A symbolic link is written through to the file it names when
// it is the user's or the folder owner's, and refused with 75 otherwise.
// Whether the file is still what the program last read or saved is told
// once the writer holds its lock (changed_on_disk); the caller may then read
// what it holds now (CurrentContent) and keep that version beside it
// (KeepOtherVersion) before it writes.
class FieldWriter {
 public:
  // Creates the file, or prepares to replace the existing one whole. A file
  // without any write permission bit is refused with 75, also for the
  // superuser, and one that another program holds locked (flock or a record
  // lock) for more than 2 seconds with 70, before anything is written.
  // Temporary files that killed saves of the same file left behind are
  // removed.
  explicit FieldWriter(
      std::string_view file_name,
      const std::source_location& where = std::source_location::current());
  FieldWriter(const FieldWriter&) = delete;
  FieldWriter& operator=(const FieldWriter&) = delete;
  // A writer that was not closed is abandoned: the file keeps its old content.
  ~FieldWriter();

  // Writes one line: each text in double quotes, commas between, CR LF.
  // Bytes that a field cannot carry are left out. A text that would not read
  // back, 32,766 bytes or more with them left out, stops with 5 before
  // anything of the line is written.
  void WriteRecord(
      std::span<const std::string> texts,
      const std::source_location& where = std::source_location::current());
  // Writes out everything and makes the new content the file's content.
  void Close(
      const std::source_location& where = std::source_location::current());

  // Whether this save goes in place rather than by rename.
  bool in_place() const { return in_place_; }

  // Whether the file, as it is now that this writer holds its lock, is not
  // what the program last read or saved: another program has saved it
  // meanwhile. False for a new file and for one the program has not seen.
  bool changed_on_disk() const { return changed_on_disk_; }
  // A reader over what the file holds now (the old file, while this writer
  // holds its lock). Only while the writer is open and the file existed.
  FieldReader CurrentContent(
      const std::source_location& where = std::source_location::current());
  // Keeps what the file holds now beside it, under the first of the names
  // <name>.other, <name>.other-2, <name>.other-3, ... that nothing has yet
  // (a kept version is never replaced), with the file's owner and group
  // where they can be given, and its mode; noted for the end.
  void KeepOtherVersion(
      const std::source_location& where = std::source_location::current());

 private:
  // Opens the existing target, if any, locked for this save and checked.
  void OpenTarget(std::string_view file_name,
                  const std::source_location& where);
  // Prepares the temporary file of a save by rename; false when the save
  // must go in place because the target's owner or group cannot be kept.
  bool PrepareTemporary(const std::source_location& where);
  void CloseByRename(const std::source_location& where);
  void CloseInPlace(const std::source_location& where);
  // CloseInPlace where the folder takes no copy of the old bytes.
  void CloseInPlaceWithoutCopy(const std::source_location& where);
  // The folder's new names reach the disk. EIO for an I/O error, else 0:
  // any other failure (a folder that may be entered but not listed, one
  // whose file system cannot sync it) is none.
  int SyncFolder();
  void Flush(const std::source_location& where);
  // Releases the temporary file and stops for the failed file operation
  // `access` with errno `errno_value`.
  [[noreturn]] void Fail(int errno_value, FileAccess access,
                         const std::source_location& where);
  // Stops for a failure with errno `errno_value` that came once the new
  // content was in place: the report as for any failed write, the shell
  // line saying that the names are saved but may not all be on the disk.
  [[noreturn]] void FailAfterReplacing(int errno_value,
                                       const std::source_location& where);
  // Releases the temporary file and stops with `error_number`, for a refusal
  // that no system call reported.
  [[noreturn]] void Refuse(int error_number, const std::source_location& where);
  void Abandon();
  // "." + name + "." + process id + "-": the start of this program's
  // temporary files of the target.
  std::string TemporaryPrefix() const;

  std::string target_;  // the file that receives the new content
  Descriptor folder_;   // the folder that holds it
  bool folder_listable_ = false;
  std::string name_;       // its name in folder_
  Descriptor old_;         // the old file, locked while it is replaced
  FileStatus old_status_;  // what it was when opened
  bool in_place_ = false;
  bool changed_on_disk_ = false;
  bool open_ = false;
  std::string temporary_;  // the temporary file's name in folder_
  Descriptor temporary_fd_;
  std::string buffer_;
};

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_FIELD_WRITER_H_

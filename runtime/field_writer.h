// The sequential field writer: lists of texts as lines of double-quoted
// fields, put in place of the old file only once complete. Every failure
// stops the program through FatalError with its error number.
#ifndef RAVINELO_RUNTIME_FIELD_WRITER_H_
#define RAVINELO_RUNTIME_FIELD_WRITER_H_

#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "runtime/file_errors.h"

namespace ravinelo {

// Whether a quoted field can carry `byte`: a double quote would end the
// field, 0x1A ends the file and a NUL is dropped when the field is read.
constexpr bool FieldCanCarry(char byte) {
  return byte != '"' && byte != '\x1A' && byte != '\0';
}

// `text` without the bytes that a field cannot carry.
std::string CarriableText(std::string_view text);

// The new content goes to a temporary file beside the target, which replaces
// the target by rename only once it is complete and on disk, so a failure
// at any step leaves the old file exactly as it was. The target keeps its
// permission bits; a symbolic link is written through to the file it names.
class FieldWriter {
 public:
  // Creates the file, or prepares to replace the existing one whole. A file
  // without any write permission bit is refused with 75, also for the
  // superuser, and one that another program holds locked (flock or a record
  // lock) with 70, before anything is written. Temporary files that killed
  // saves of the same file left behind are removed.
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

 private:
  void Flush(const std::source_location& where);
  // Releases the temporary file and stops for the failed file operation
  // `access` with errno `errno_value`.
  [[noreturn]] void Fail(int errno_value, FileAccess access,
                         const std::source_location& where);
  // Releases the temporary file and stops with `error_number`, for a refusal
  // that no system call reported.
  [[noreturn]] void Refuse(int error_number, const std::source_location& where);
  void Abandon();

  std::string target_;     // the file that receives the new content
  std::string temporary_;  // where the new content is written first
  int fd_ = -1;
  int lock_fd_ = -1;  // the old file, locked while it is replaced
  std::string buffer_;
};

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_FIELD_WRITER_H_

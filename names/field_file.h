// Sequential field files: the FieldReader hands out the fields of an existing
// file one at a time, as texts or as 16-bit integers; the FieldWriter writes
// lists of texts as lines of double-quoted fields. Every failure stops the
// program through FatalError with its error number.
#ifndef RAVINELO_NAMES_FIELD_FILE_H_
#define RAVINELO_NAMES_FIELD_FILE_H_

#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

namespace ravinelo {

class FieldReader {
 public:
  // Opens an existing file for reading only.
  explicit FieldReader(
      std::string_view file_name,
      const std::source_location& where = std::source_location::current());
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;
  ~FieldReader();  // closes the file if Close was not called

  // True when no byte is left before the end of the file (its physical end
  // or its first 0x1A byte). Takes nothing.
  bool AtEnd();
  std::string ReadField(
      const std::source_location& where = std::source_location::current());
  std::int16_t ReadIntegerField(
      const std::source_location& where = std::source_location::current());
  void Close();

 private:
  // Implementation-defined members.
};

class FieldWriter {
 public:
  // Creates the file, or prepares to replace the existing one whole.
  explicit FieldWriter(
      std::string_view file_name,
      const std::source_location& where = std::source_location::current());
  FieldWriter(const FieldWriter&) = delete;
  FieldWriter& operator=(const FieldWriter&) = delete;
  // A writer that was not closed is abandoned: the file keeps its old content.
  ~FieldWriter();

  // Writes one line: each text in double quotes, commas between, CR LF.
  void WriteRecord(
      std::span<const std::string> texts,
      const std::source_location& where = std::source_location::current());
  // Writes out everything and makes the new content the file's content.
  void Close(
      const std::source_location& where = std::source_location::current());

 private:
  // Implementation-defined members.
};

}  // namespace ravinelo

#endif  // RAVINELO_NAMES_FIELD_FILE_H_

// The sequential field reader: hands out the fields of an existing file one
// at a time, as texts or as 16-bit integers. Every failure stops the program
// through FatalError with its error number.
#ifndef RAVINELO_RUNTIME_FIELD_READER_H_
#define RAVINELO_RUNTIME_FIELD_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

namespace ravinelo {

// The longest text a field may give: a field with this many kept bytes or
// more stops the read with error 5.
inline constexpr std::size_t kFieldByteLimit = 32767;

class FieldReader {
 public:
  // The size of the blocks in which a file is read.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // Opens an existing regular file for reading only (see OpenFileToRead).
  explicit FieldReader(
      std::string_view file_name,
      const std::source_location& where = std::source_location::current())
      : FieldReader(file_name, kBlockSize, where) {}
  // The same, reading the file `block_size` bytes at a time: with small
  // blocks, tests make fields cross many block boundaries.
  FieldReader(
      std::string_view file_name, std::size_t block_size,
      const std::source_location& where = std::source_location::current());
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;
  ~FieldReader();  // closes the file if Close was not called

  // A reader over bytes held in memory, for tests and fuzzing: it behaves as
  // a reader opened on a file holding exactly `bytes`.
  static FieldReader FromBytes(std::string bytes);
  // A reader over the file already open as `fd`, which it owns from now on,
  // read from its start; `name` names it in a stop. It is part of a save,
  // which a signal does not cut short: no end is taken between its blocks.
  static FieldReader OfOpenFile(int fd, std::string_view name);

  // True when no byte is left before the end of the file (its physical end
  // or its first 0x1A byte). Takes nothing.
  bool AtEnd(
      const std::source_location& where = std::source_location::current());
  std::string ReadField(
      const std::source_location& where = std::source_location::current());
  // ReadField into `text`, reusing its storage; `text` is changed only when
  // the field was read whole.
  void ReadFieldInto(std::string& text, const std::source_location& where =
                                            std::source_location::current());
  // ReadFieldInto for each of `texts` in turn: each text is stored as soon
  // as its field was read.
  void ReadFieldsInto(
      std::span<std::string> texts,
      const std::source_location& where = std::source_location::current());
  std::int16_t ReadIntegerField(
      const std::source_location& where = std::source_location::current());
  void Close();

 private:
  struct InMemory {};
  FieldReader(InMemory, std::string bytes);
  struct OpenFile {};
  FieldReader(OpenFile, int fd, std::string_view name);

  // The next byte without taking it, or -1 at the end of the file.
  int Peek(const std::source_location& where);
  void Take() { ++position_; }
  // Takes the spaces at the reading position; the byte after them, not
  // taken, or -1 at the end of the file.
  int SkipSpaces(const std::source_location& where);
  void Refill(const std::source_location& where);
  // A field begins with `counted` bytes counted toward its limit.
  void StartField(std::size_t counted);
  // Appends a kept byte to scratch_ and counts it toward the field's limit,
  // stopping with error 5 there. Dropped bytes (NUL, and the LFs an
  // unquoted field drops) do not count: a regular file's length bounds
  // a read of them.
  void Keep(char byte, const std::source_location& where);
  void ReadQuoted(const std::source_location& where);
  void ReadUnquoted(const std::source_location& where);
  // Takes a CR and an LF directly after it.
  void TakeLineEnd(const std::source_location& where);
  // Skips spaces, then takes a comma or a line end if one follows; any other
  // byte is left for the next field.
  void TakeSeparatorAfterSpaces(const std::source_location& where);

  std::string name_;
  int fd_ = -1;
  std::size_t block_size_ = 0;
  std::unique_ptr<char[]> storage_;
  const char* buffer_ = nullptr;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool at_end_ = false;
  std::string scratch_;
  std::size_t counted_ = 0;  // bytes of the current field toward its limit
  bool stoppable_ = true;    // an end asked for is taken between blocks
};

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_FIELD_READER_H_

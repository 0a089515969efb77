/*
 * Splits a file's bytes into text or integer fields, pulling them through one small cursor. Peek
 * shows the next byte, calling Refill when the current block is used up, and Take steps past it,
 * so a Take is valid only after a Peek that did not give -1. The field methods collect their bytes
 * in the shared scratch_, which StartField empties, and the result is made from it once the field
 * has ended. The end of the file is remembered in at_end_, and later reads stay there.
 */
#include "runtime/field_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/host.h"
#include "runtime/file_access.h"
#include "runtime/file_versions.h"
#include "runtime/integer_field.h"
#include "runtime/stops.h"
#include "sys/descriptor.h"
#include "sys/retry.h"
#include "sys/signals.h"

namespace ravinelo {
namespace {

constexpr char kEndOfFileByte = 0x1A;

}  // namespace

// A block size of 0 is raised to 1, because Refill takes a count of 0 for the end of the file.
FieldReader::FieldReader(std::string_view file_name, std::size_t block_size,
                         const std::source_location& where)
    : name_(ResolveFileName(file_name)),
      block_size_(std::max<std::size_t>(block_size, 1)) {
  fd_ = OpenFileToRead(name_, where);
  RememberReadName(std::string(file_name), name_);
  storage_ = std::make_unique_for_overwrite<char[]>(block_size_);
  buffer_ = storage_.get();
}

// All the bytes count as one block already read. With no descriptor, the first Refill after them,
// or at once when there are none, sets the end.
FieldReader::FieldReader(InMemory, std::string bytes) : name_("(memory)") {
  length_ = bytes.size();
  storage_ = std::make_unique<char[]>(length_);
  std::memcpy(storage_.get(), bytes.data(), length_);
  buffer_ = storage_.get();
}

FieldReader FieldReader::FromBytes(std::string bytes) {
  return FieldReader(InMemory{}, std::move(bytes));
}

FieldReader::FieldReader(OpenFile, int fd, std::string_view name)
    : name_(name), fd_(fd), block_size_(kBlockSize), stoppable_(false) {
  storage_ = std::make_unique_for_overwrite<char[]>(block_size_);
  buffer_ = storage_.get();
}

FieldReader FieldReader::OfOpenFile(int fd, std::string_view name) {
  return FieldReader(OpenFile{}, fd, name);
}

FieldReader::~FieldReader() { Close(); }

// May be called again: fd_ is then -1, so nothing is closed twice. A field read afterwards stops
// as one past the end.
void FieldReader::Close() {
  if (fd_ >= 0) CloseDescriptor(fd_);  // nothing was written: nothing is lost
  fd_ = -1;
  at_end_ = true;
  length_ = position_ = 0;
}

void FieldReader::Refill(const std::source_location& where) {
  position_ = length_ = 0;
  if (fd_ < 0) {
    at_end_ = true;
    return;
  }
  // A long read is a point where the program may stop: an end asked for by
  // a signal ends it before the next block.
  if (const int end = EndRequested(); end != 0 && stoppable_) {
    throw SignalStop{end};
  }
  const long count = ReadSome(fd_, storage_.get(), block_size_);
  if (count < 0) FileFailure(errno, FileAccess::kRead, name_, where);
  if (count == 0) {
    at_end_ = true;
  } else {
    length_ = static_cast<std::size_t>(count);
  }
}

// The 0x1A byte is not taken, and at_end_ hides whatever follows it. The cast to unsigned char
// gives a 0xFF byte as 255, distinct from the -1 of the end.
int FieldReader::Peek(const std::source_location& where) {
  if (at_end_) return -1;
  if (position_ == length_) {
    Refill(where);
    if (at_end_) return -1;
  }
  const char byte = buffer_[position_];
  if (byte == kEndOfFileByte) {
    at_end_ = true;
    return -1;
  }
  return static_cast<unsigned char>(byte);
}

void FieldReader::StartField(std::size_t counted) {
  scratch_.clear();
  counted_ = counted;
}

void FieldReader::Keep(char byte, const std::source_location& where) {
  scratch_ += byte;
  // Starting from 0, 32,766 bytes pass and the next one stops; a quoted field starts from 1 and so
  // holds 32,765.
  if (++counted_ >= kFieldByteLimit) {
    FatalFileError(error::kIllegalFunctionCall, name_, 0, where);
  }
}

void FieldReader::TakeLineEnd(const std::source_location& where) {
  Take();  // the CR
  // Peek may refill here, so a CR LF pair split between two blocks is still taken whole.
  if (Peek(where) == '\n') Take();
}

int FieldReader::SkipSpaces(const std::source_location& where) {
  int c = Peek(where);
  while (c == ' ') {
    Take();
    c = Peek(where);
  }
  return c;
}

void FieldReader::TakeSeparatorAfterSpaces(const std::source_location& where) {
  const int c = SkipSpaces(where);
  if (c == ',') {
    Take();
  } else if (c == '\r') {
    TakeLineEnd(where);
  }
}

bool FieldReader::AtEnd(const std::source_location& where) {
  return Peek(where) < 0;
}

std::string FieldReader::ReadField(const std::source_location& where) {
  std::string text;
  ReadFieldInto(text, where);
  return text;
}

void FieldReader::ReadFieldsInto(std::span<std::string> texts,
                                 const std::source_location& where) {
  for (std::string& text : texts) ReadFieldInto(text, where);
}

void FieldReader::ReadFieldInto(std::string& text,
                                const std::source_location& where) {
  const int c = SkipSpaces(where);
  if (c < 0) FatalFileError(error::kInputPastEnd, name_, 0, where);
  if (c == '"') {
    Take();
    ReadQuoted(where);
  } else {
    ReadUnquoted(where);
  }
  text.assign(scratch_);
}

// Commas and line ends inside the quotes are kept as text. After the closing quote, a byte that is
// no separator starts the next field: "a"b gives a, then b.
void FieldReader::ReadQuoted(const std::source_location& where) {
  StartField(1);  // the opening quote counts toward the limit
  for (;;) {
    const int c = Peek(where);
    if (c < 0) return;  // the file ends inside the quotes
    Take();
    if (c == '"') break;
    // NUL bytes are dropped and, not being kept, do not count toward the
    // limit; the file's length bounds a read of them.
    if (c != '\0') Keep(static_cast<char>(c), where);
  }
  TakeSeparatorAfterSpaces(where);
}

void FieldReader::ReadUnquoted(const std::source_location& where) {
  StartField(0);
  // A CR straight after a dropped LF is dropped too and does not end the field: a, LF, CR, b,
  // comma gives ab.
  bool after_dropped_lf = false;
  for (;;) {
    const int c = Peek(where);
    if (c < 0) break;
    Take();
    if (c == ',') break;
    if (c == '\r') {
      if (after_dropped_lf) {
        after_dropped_lf = false;
        continue;
      }
      if (Peek(where) == '\n') Take();
      break;
    }
    if (c == '\0') continue;  // dropped, not counted
    after_dropped_lf = c == '\n';
    if (!after_dropped_lf) Keep(static_cast<char>(c), where);
  }
  // A quote can still come first here, since SkipSpaces passes over neither a tab nor an LF: a tab
  // followed by "ab"c gives ab.
  const auto first = scratch_.find_first_not_of(" \t");
  if (first == std::string::npos) {
    scratch_.clear();
  } else if (scratch_[first] == '"') {
    const auto close = scratch_.find('"', first + 1);
    if (close != std::string::npos) scratch_.erase(close);
    scratch_.erase(0, first + 1);
  } else {
    // The tail is cut before the head, while first still indexes the untrimmed text. Trailing tabs
    // stay.
    scratch_.erase(scratch_.find_last_not_of(' ') + 1);
    scratch_.erase(0, first);
  }
}

// A space ends a number, unlike an unquoted text: from 12 7 the first call parses 12 and leaves 7
// for the next. An LF is kept here and reaches ParseIntegerField.
std::int16_t FieldReader::ReadIntegerField(const std::source_location& where) {
  int c = SkipSpaces(where);
  if (c < 0) FatalFileError(error::kInputPastEnd, name_, 0, where);
  StartField(0);
  bool after_lf = false;
  for (;;) {
    c = Peek(where);
    if (c < 0) break;
    if (c == ',') {
      Take();
      break;
    }
    if (c == '\r') {
      if (after_lf) {
        Take();
        after_lf = false;
        continue;
      }
      TakeLineEnd(where);
      break;
    }
    if (c == ' ') {
      TakeSeparatorAfterSpaces(where);
      break;
    }
    Take();
    if (c == '\0') continue;  // dropped, not counted
    after_lf = c == '\n';
    Keep(static_cast<char>(c), where);
  }
  try {
    return ParseIntegerField(scratch_, where);
  } catch (Stop& stop) {
    stop.file = name_;  // the stop names the file the number came from
    throw;
  }
}

}  // namespace ravinelo

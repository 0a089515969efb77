#include "names/field_file.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/files.h"
#include "platform/stops.h"

namespace ravinelo {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kEndOfFileByte = 0x1A;

bool IsDigitIn(char c, int base) {
  if (c >= '0' && c <= '7') return true;
  if (base == 8) return false;
  if (c == '8' || c == '9') return true;
  return base == 16 && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool IsDecimalDigit(int c) { return c >= '0' && c <= '9'; }

// Room after the bytes of a buffer, so that the searches below may load
// whole 64-byte blocks.
constexpr std::size_t kPadding = 64;

// One bit for each of the 64 bytes at `block` that ends or interrupts the
// text of a quoted field: a double quote, a NUL or 0x1A.
[[gnu::always_inline]] inline std::uint64_t QuotedStopBits(const char* block) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i nul = _mm_setzero_si128();
  const __m128i eof = _mm_set1_epi8(kEndOfFileByte);
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, nul)),
        _mm_cmpeq_epi8(bytes, eof));
    bits |= static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(hits)))
            << (16 * i);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i) {
    const char c = block[i];
    if (c == '"' || c == '\0' || c == kEndOfFileByte) bits |= 1ull << i;
  }
  return bits;
#endif
}

// The first byte in [from, to) that ends or interrupts the text of a quoted
// field, or `to`. [from, to) lies in a buffer with kPadding bytes after it.
const char* FindQuotedStop(const char* from, const char* to) {
  for (; from < to; from += 64) {
    const std::uint64_t bits = QuotedStopBits(from);
    if (bits != 0) {
      const char* hit = from + __builtin_ctzll(bits);
      return hit < to ? hit : to;
    }
  }
  return to;
}

// text = [from, from + size), copying short texts without a call when
// `text` already has room.
[[gnu::always_inline]] inline void AssignText(std::string& text,
                                              const char* from,
                                              std::size_t size) {
  if (size > text.size() || size < 4) {
    text.assign(from, size);
    return;
  }
  text.resize(size);  // shorter or the same: no allocation, no fill
  char* to = text.data();
  // Two overlapping copies of the same width cover any size in its range.
  if (size - 8 <= 8) {
    __builtin_memcpy(to, from, 8);
    __builtin_memcpy(to + size - 8, from + size - 8, 8);
  } else if (size < 8) {
    __builtin_memcpy(to, from, 4);
    __builtin_memcpy(to + size - 4, from + size - 4, 4);
  } else {
    for (std::size_t i = 0; i + 16 < size; i += 16) {
      __builtin_memcpy(to + i, from + i, 16);
    }
    __builtin_memcpy(to + size - 16, from + size - 16, 16);
  }
}

// The quoted-field stops of a buffer in order, from bit masks of its 64-byte
// blocks, each computed once. Taking a stop clears its bit, so that finding
// the next stop does not wait for the position of the last one.
class QuotedStops {
 public:
  // The stops at or after `from` in a buffer of `length` bytes, which has
  // kPadding bytes after them.
  QuotedStops(const char* buffer, std::size_t length, std::size_t from)
      : buffer_(buffer), length_(length), block_(from & ~std::size_t{63}) {
    bits_ = from < length ? Load() & (~0ull << (from % 64)) : 0;
  }

  // The index of the next stop, or the length when there is none.
  std::size_t Next() {
    while (bits_ == 0) {
      block_ += 64;
      if (block_ >= length_) return length_;
      bits_ = Load();
    }
    return block_ + static_cast<unsigned>(__builtin_ctzll(bits_));
  }
  // Takes the stop that Next gave (not the length).
  void Take() { bits_ &= bits_ - 1; }
  // Takes the next stop and gives the one after it.
  std::size_t TakeAndNext() {
    if (__builtin_expect((bits_ & (bits_ - 1)) != 0, 1)) {
      Take();
      return block_ + static_cast<unsigned>(__builtin_ctzll(bits_));
    }
    Next();
    Take();
    return Next();
  }

 private:
  // The stops of the block at block_, none past the length.
  std::uint64_t Load() const {
    const std::uint64_t bits = QuotedStopBits(buffer_ + block_);
    const std::size_t left = length_ - block_;
    return left < 64 ? bits & ((1ull << left) - 1) : bits;
  }

  const char* buffer_;
  std::size_t length_;
  std::size_t block_;
  std::uint64_t bits_;
};

// strtod in the "C" locale, whatever the program's locale says the decimal
// point is.
double ParseDouble(const std::string& number) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(number.c_str(), nullptr, c_locale);
}

// The number at the start of the bytes of an integer field.
std::int16_t ParseIntegerField(std::string_view bytes,
                               const std::source_location& where) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n')) {
    ++i;
  }
  bool has_digits = false;
  if (i < n && bytes[i] == '&') {
    // Hexadecimal or octal: a 16-bit pattern.
    ++i;
    int base = 8;
    if (i < n && (bytes[i] == 'H' || bytes[i] == 'h')) {
      base = 16;
      ++i;
    } else if (i < n && (bytes[i] == 'O' || bytes[i] == 'o')) {
      ++i;
    }
    std::uint32_t value = 0;
    bool too_large = false;
    for (; i < n && IsDigitIn(bytes[i], base); ++i) {
      has_digits = true;
      value = value * base + DigitValue(bytes[i]);
      if (value > 0xFFFF) {
        too_large = true;
        value = 0xFFFF;
      }
    }
    if (i < n && bytes[i] == '%' && (!has_digits || too_large)) {
      FatalError(error::kTypeMismatch, where);
    }
    if (too_large) FatalError(error::kOverflow, where);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  }

  // Decimal: tabs and LFs between its characters are skipped.
  auto next = [&]() -> int {
    while (i < n && (bytes[i] == '\t' || bytes[i] == '\n')) ++i;
    return i < n ? static_cast<unsigned char>(bytes[i]) : -1;
  };
  std::string number;
  bool has_point = false;
  bool has_exponent = false;
  int c = next();
  if (c == '+' || c == '-') {
    number += static_cast<char>(c);
    ++i;
  }
  for (c = next(); IsDecimalDigit(c); ++i, c = next()) {
    number += static_cast<char>(c);
    has_digits = true;
  }
  if (c == '.') {
    has_point = true;
    number += '.';
    ++i;
    for (c = next(); IsDecimalDigit(c); ++i, c = next()) {
      number += static_cast<char>(c);
      has_digits = true;
    }
  }
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    has_exponent = true;
    number += 'e';
    ++i;
    c = next();
    if (c == '+' || c == '-') {
      number += static_cast<char>(c);
      ++i;
    }
    for (c = next(); IsDecimalDigit(c); ++i, c = next()) {
      number += static_cast<char>(c);
    }
  }
  const double value = has_digits ? ParseDouble(number) : 0.0;
  const bool whole_in_range = has_digits && !has_point && !has_exponent &&
                              value >= -32768.0 && value <= 32767.0;
  if (c == '%' && !whole_in_range) FatalError(error::kTypeMismatch, where);
  if (c == '&' && (has_point || has_exponent)) {
    FatalError(error::kTypeMismatch, where);
  }
  if (!std::isfinite(value)) FatalError(error::kOverflow, where);
  // Round half to even (the default rounding mode).
  const double rounded = std::nearbyint(value);
  if (rounded < -32768.0 || rounded > 32767.0) {
    FatalError(error::kOverflow, where);
  }
  return static_cast<std::int16_t>(rounded);
}

// The directory part of `path` with its final slash, or "" for a bare name.
std::string DirectoryPrefix(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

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
    path = next.starts_with('/') ? next : DirectoryPrefix(path) + next;
  }
  FatalError(FileErrorNumber(ELOOP, FileAccess::kCreate, path), where);
}

}  // namespace

// ---- FieldReader ----

FieldReader::FieldReader(std::string_view file_name,
                         const std::source_location& where)
    : name_(ResolveFileName(file_name)) {
  fd_ = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    FatalError(FileErrorNumber(errno, FileAccess::kOpenRead, name_), where);
  }
  // open(2) accepts a directory for reading; a directory is no file.
  struct stat st;
  int number = 0;
  if (::fstat(fd_, &st) != 0) {
    number = FileErrorNumber(errno, FileAccess::kOpenRead, name_);
  } else if (S_ISDIR(st.st_mode)) {
    number = error::kPathFileAccessError;
  }
  if (number != 0) {
    ::close(fd_);
    fd_ = -1;
    FatalError(number, where);
  }
  storage_ = std::make_unique<char[]>(kBufferSize + kPadding);
  buffer_ = storage_.get();
}

FieldReader::FieldReader(InMemory, std::string bytes) : name_("(memory)") {
  length_ = bytes.size();
  storage_ = std::make_unique<char[]>(length_ + kPadding);
  std::memcpy(storage_.get(), bytes.data(), length_);
  buffer_ = storage_.get();
}

FieldReader FieldReader::FromBytes(std::string bytes) {
  return FieldReader(InMemory{}, std::move(bytes));
}

FieldReader::~FieldReader() { Close(); }

void FieldReader::Close() {
  if (fd_ >= 0) ::close(fd_);  // nothing was written: nothing can be lost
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
  for (;;) {
    const ssize_t count = ::read(fd_, storage_.get(), kBufferSize);
    if (count > 0) {
      length_ = static_cast<std::size_t>(count);
      return;
    }
    if (count == 0) {
      at_end_ = true;
      return;
    }
    if (errno != EINTR) {
      FatalError(FileErrorNumber(errno, FileAccess::kRead, name_), where);
    }
  }
}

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

void FieldReader::Keep(char byte, const std::source_location& where) {
  scratch_ += byte;
  if (scratch_.size() >= kFieldByteLimit) {
    FatalError(error::kIllegalFunctionCall, where);
  }
}

void FieldReader::TakeLineEnd(const std::source_location& where) {
  Take();  // the CR
  if (Peek(where) == '\n') Take();
}

void FieldReader::TakeSeparatorAfterSpaces(const std::source_location& where) {
  int c = Peek(where);
  while (c == ' ') {
    Take();
    c = Peek(where);
  }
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
  // The common case without leaving this loop: a quoted field that closes in
  // the buffer, with the comma or CR LF after it there too. The buffer's
  // state is kept in locals here, as the texts cannot change it. `stops`
  // holds every stop at or after `position`, and none lies before it.
  std::size_t position = position_;
  const char* buffer = buffer_;
  std::size_t length = at_end_ ? 0 : length_;
  QuotedStops stops(buffer, length, position);
  for (std::string& text : texts) {
    if (position + 4 <= length && buffer[position] == '"') {
      // The opening quote is a stop itself.
      const std::size_t stop = stops.TakeAndNext();
      const std::size_t size = stop - position - 1;
      if (length - stop >= 3 && buffer[stop] == '"' &&
          stop - position < kFieldByteLimit) {
        // Branches rather than arithmetic on the byte after the quote: the
        // next field's position then need not wait for that byte's load.
        const char after = buffer[stop + 1];
        if (__builtin_expect(after == ',', 1)) {
          stops.Take();
          AssignText(text, buffer + position + 1, size);
          position = stop + 2;
          continue;
        }
        if (after == '\r') {
          stops.Take();
          AssignText(text, buffer + position + 1, size);
          position = buffer[stop + 2] == '\n' ? stop + 3 : stop + 2;
          continue;
        }
      }
    }
    position_ = position;
    ReadOneField(text, where);  // may refill the buffer
    position = position_;
    buffer = buffer_;
    length = at_end_ ? 0 : length_;
    stops = QuotedStops(buffer, length, position);
  }
  position_ = position;
}

void FieldReader::ReadFieldInto(std::string& text,
                                const std::source_location& where) {
  ReadFieldsInto(std::span(&text, 1), where);
}

void FieldReader::ReadOneField(std::string& text,
                               const std::source_location& where) {
  int c = Peek(where);
  while (c == ' ') {
    Take();
    c = Peek(where);
  }
  if (c < 0) FatalError(error::kInputPastEnd, where);
  if (c == '"') {
    Take();
    ReadQuoted(where);
  } else {
    ReadUnquoted(where);
  }
  text.assign(scratch_);
}

void FieldReader::ReadQuoted(const std::source_location& where) {
  scratch_.clear();
  // Whole stretches of the buffer up to the closing quote at a time; the
  // opening quote counts toward the limit.
  for (;;) {
    if (Peek(where) < 0) return;  // the file ends inside the quotes
    const char* start = buffer_ + position_;
    const char* stop = FindQuotedStop(start, buffer_ + length_);
    scratch_.append(start, stop);
    if (scratch_.size() + 1 >= kFieldByteLimit) {
      FatalError(error::kIllegalFunctionCall, where);
    }
    position_ = stop - buffer_;
    if (position_ == length_) continue;
    if (*stop == '"') {
      Take();
      break;
    }
    if (*stop == '\0') Take();  // dropped; a 0x1A is left as the end
  }
  TakeSeparatorAfterSpaces(where);
}

void FieldReader::ReadUnquoted(const std::source_location& where) {
  scratch_.clear();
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
    if (c == '\0') continue;
    after_dropped_lf = c == '\n';
    if (!after_dropped_lf) Keep(static_cast<char>(c), where);
  }
  const auto first = scratch_.find_first_not_of(" \t");
  if (first == std::string::npos) {
    scratch_.clear();
  } else if (scratch_[first] == '"') {
    const auto close = scratch_.find('"', first + 1);
    if (close != std::string::npos) scratch_.erase(close);
    scratch_.erase(0, first + 1);
  } else {
    scratch_.erase(scratch_.find_last_not_of(' ') + 1);
    scratch_.erase(0, first);
  }
}

std::int16_t FieldReader::ReadIntegerField(const std::source_location& where) {
  int c = Peek(where);
  while (c == ' ') {
    Take();
    c = Peek(where);
  }
  if (c < 0) FatalError(error::kInputPastEnd, where);
  scratch_.clear();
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
    if (c == '\0') continue;
    after_lf = c == '\n';
    Keep(static_cast<char>(c), where);
  }
  return ParseIntegerField(scratch_, where);
}

// ---- FieldWriter ----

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
  const std::string prefix = DirectoryPrefix(target_);
  const std::string base = target_.substr(prefix.size());
  static unsigned counter = 0;
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporary_ = prefix + "." + base + "." + std::to_string(::getpid()) + "-" +
                 std::to_string(counter++) + ".tmp";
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
      if (byte != '"' && byte != kEndOfFileByte && byte != '\0') {
        buffer_ += byte;
      }
    }
    buffer_ += '"';
  }
  buffer_ += "\r\n";
  if (buffer_.size() >= kBufferSize) Flush(where);
}

void FieldWriter::Flush(const std::source_location& where) {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t count =
        ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count == 0 || errno != EINTR) {
      // A write that takes nothing has run out of room.
      const int cause = count == 0 ? ENOSPC : errno;
      Fail(FileErrorNumber(cause, FileAccess::kWrite, target_), where);
    }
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
  const std::string prefix = DirectoryPrefix(target_);
  const std::string directory = prefix.empty() ? "." : prefix;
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

#include "app/table_encoding.h"

#include <array>
#include <cstdint>
#include <optional>

#include "pc/utf8.h"

namespace ravinelo {
namespace {

// The characters of Windows-1252's bytes 0x80 to 0x9F; 0 where it has none.
// Its other bytes are those of ISO 8859-1, the first 256 of Unicode.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsLineEnd(char32_t c) { return c == '\r' || c == '\n'; }

// Counts lines as the table reader does: CR LF, LF and a CR alone each end
// one.
class LineCounter {
 public:
  void Take(char32_t c) {
    if (c == '\n' && previous_ == '\r') {
      previous_ = c;
      return;
    }
    if (IsLineEnd(c)) ++line_;
    previous_ = c;
  }
  int line() const { return line_; }

 private:
  int line_ = 1;
  char32_t previous_ = 0;
};

// The first line of `bytes` that is not UTF-8; 0 when all of it is.
int FirstLineNotUtf8(std::string_view bytes) {
  LineCounter lines;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::optional<char32_t> c = NextUtf8(bytes, i);
    if (!c) return lines.line();
    lines.Take(*c);
  }
  return 0;
}

std::optional<std::string> FromWindows1252(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    char32_t c = b;
    if (b >= 0x80 && b < 0xA0) {
      c = kWindows1252High[b - 0x80];
      if (c == 0) return std::nullopt;
    }
    AppendUtf8(c, text);
  }
  return text;
}

// UTF-16 after its byte order mark; the first line that is not UTF-16 (a
// lone surrogate, an odd last byte) in `bad_line`.
DecodedTable FromUtf16(std::string_view bytes, bool big_endian) {
  DecodedTable decoded;
  decoded.encoding = TableEncoding::kUtf16;
  LineCounter lines;
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (first << 8) | second : (second << 8) | first;
  };
  std::size_t i = 2;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) break;
    // A writer that converts block by block (Gnumeric) puts the byte order
    // mark again before each block; no name can hold it.
    if (c == 0xFEFF) continue;
    lines.Take(c);
    AppendUtf8(c, decoded.text);
  }
  if (i < bytes.size()) {
    decoded.text.clear();
    decoded.bad_line = lines.line();
  }
  return decoded;
}

}  // namespace

DecodedTable DecodeTable(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return FromUtf16(bytes, false);
  if (bytes.starts_with("\xFE\xFF")) return FromUtf16(bytes, true);
  DecodedTable decoded;
  const int bad_line = FirstLineNotUtf8(bytes);
  if (bad_line == 0) {
    decoded.text = bytes;
    return decoded;
  }
  if (std::optional<std::string> text = FromWindows1252(bytes)) {
    decoded.encoding = TableEncoding::kWindows1252;
    decoded.text = std::move(*text);
    return decoded;
  }
  decoded.bad_line = bad_line;
  return decoded;
}

std::string Utf16LittleEndian(std::string_view text) {
  std::string bytes = "\xFF\xFE";
  const auto put = [&bytes](char32_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    // The text is the export's own: UTF-8 throughout.
    const char32_t c = NextUtf8(text, i).value_or(0xFFFD);
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return bytes;
}

}  // namespace ravinelo

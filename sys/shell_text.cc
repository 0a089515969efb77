#include "sys/shell_text.h"

#include <cstddef>

#include "sys/write_all.h"

namespace ravinelo {
namespace {

// The length of the well-formed UTF-8 character of two or more bytes that
// starts `bytes`, or 0 where none starts there (the ranges of the Unicode
// standard: no overlong form, no surrogate, nothing past U+10FFFF).
std::size_t Utf8CharacterLength(std::string_view bytes) {
  const auto at = [&bytes](std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
  };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (at(1) < second_low || at(1) > second_high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((at(i) & 0xC0) != 0x80) return 0;
  }
  // U+0080 to U+009F: the C1 controls, which a UTF-8 terminal obeys.
  if (lead == 0xC2 && at(1) < 0xA0) return 0;
  return length;
}

void AppendEscaped(unsigned char byte, std::string& out) {
  switch (byte) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\v':
      out += "\\v";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    case 0x1B:
      out += "\\e";
      return;
    default:
      break;
  }
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

}  // namespace

std::string EscapeControls(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto byte = static_cast<unsigned char>(bytes.front());
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
    } else if (const std::size_t length = Utf8CharacterLength(bytes)) {
      out.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
      continue;
    } else {
      AppendEscaped(byte, out);
    }
    bytes.remove_prefix(1);
  }
  return out;
}

void WriteShellLine(int fd, std::string_view line) {
  // Nothing is left to tell a failed write to.
  (void)WriteAll(fd, EscapeControls(line) + "\n");
}

}  // namespace ravinelo

/*
 * Walks the input from the front, copying what may be shown and spelling out the rest as backslash
 * escapes. It goes one byte at a time, except that a kept multibyte character is copied whole.
 * ShellLine adds its newline after escaping, so that is the only raw one in a line.
 */
#include "pc/shell_text.h"

#include <cstddef>
#include <optional>

#include "pc/utf8.h"

namespace ravinelo {
namespace {

// The length of the well-formed UTF-8 character from U+00A0 on that starts
// `bytes`, or 0 where none starts there: U+0080 to U+009F are the C1
// controls, which a UTF-8 terminal obeys.
std::size_t KeptCharacterLength(std::string_view bytes) {
  std::size_t length = 0;
  const std::optional<char32_t> code_point = NextUtf8(bytes, length);
  return code_point && *code_point >= 0xA0 ? length : 0;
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
  // High digit first and always two digits: 0x9B gives \x9b.
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

}  // namespace

std::string EscapeControls(std::string_view bytes, ShellCharset charset) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto byte = static_cast<unsigned char>(bytes.front());
    if (byte == '\\') {
      out += "\\\\";
    } else if ((byte >= 0x20 && byte < 0x7F) ||
               (charset == ShellCharset::kSingleByte && byte >= 0xA0)) {
      out += static_cast<char>(byte);
    } else if (charset == ShellCharset::kSingleByte) {
      AppendEscaped(byte, out);
    } else if (const std::size_t length = KeptCharacterLength(bytes)) {
      out.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
      // The whole character is already removed; going on to the common step below would drop the
      // byte after it.
      continue;
    } else {
      // Only this one byte is escaped and the next is judged afresh, so U+009B, bytes C2 9B, comes
      // out as \xc2\x9b.
      AppendEscaped(byte, out);
    }
    bytes.remove_prefix(1);
  }
  return out;
}

std::string ShellLine(std::string_view line, ShellCharset charset) {
  return EscapeControls(line, charset) + "\n";
}

}  // namespace ravinelo

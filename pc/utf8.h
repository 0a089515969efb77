// UTF-8, decoded strictly: the one decoder of the program's own texts, of
// the names in a table, of a window's text input and of the bytes shown on
// the shell's lines; and the encoder.
#ifndef RAVINELO_PC_UTF8_H_
#define RAVINELO_PC_UTF8_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ravinelo {

// The UTF-8 character that starts at `text[i]` (i < text.size()), moving
// `i` past it. Nothing for bytes that are not a well-formed character by
// the Unicode standard: a byte that cannot start one, a sequence cut short
// or broken by a byte that does not continue it, an overlong form, a
// surrogate, a code point past U+10FFFF. `i` then moves past the lead byte
// and the continuation bytes after it, as many as the lead byte asks for,
// so that a malformed form counts once.
constexpr std::optional<char32_t> NextUtf8(std::string_view text,
                                           std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t code_point = 0;
  if (lead >= 0xC0 && lead < 0xE0) {
    extra = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    extra = 2;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF8) {
    extra = 3;
    code_point = lead & 0x07;
  } else {
    return std::nullopt;  // a continuation byte, or 0xF8 to 0xFF
  }
  for (int k = 0; k < extra; ++k, ++i) {
    if (i == text.size()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  constexpr char32_t kLowest[] = {0, 0x80, 0x800, 0x10000};
  if (code_point < kLowest[extra] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  return code_point;
}

// Appends the UTF-8 form of `code_point` (at most U+10FFFF) to `out`.
void AppendUtf8(char32_t code_point, std::string& out);

}  // namespace ravinelo

#endif  // RAVINELO_PC_UTF8_H_

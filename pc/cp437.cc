#include "pc/cp437.h"

#include <algorithm>

namespace ravinelo {
namespace {

// Every glyph is in the Basic Multilingual Plane: three bytes of UTF-8 at
// most.
static_assert(std::all_of(kCp437Glyphs.begin(), kCp437Glyphs.end(),
                          [](char32_t glyph) { return glyph < 0x10000; }));

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes)
    AppendUtf8(kCp437Glyphs[static_cast<unsigned char>(c)], out);
  return out;
}

}  // namespace ravinelo

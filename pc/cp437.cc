/*
 * Turns each byte, control codes included, into the UTF-8 form of its glyph.
 */
#include "pc/cp437.h"

#include "pc/utf8.h"

namespace ravinelo {

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes)
    AppendUtf8(kCp437Glyphs[static_cast<unsigned char>(c)], out);
  return out;
}

}  // namespace ravinelo

// Build step of the window host: reads the 8 x 16 bitmaps of the 256
// code-page-437 glyphs from a GNU Unifont .hex file and writes them as a C++
// table, so that the program carries its font and needs no font file.
//
//   make_glyph_table unifont.hex glyph_table.cc
//
// A .hex line is "XXXX:" and the bitmap in hexadecimal, one byte per pixel
// row (32 digits for an 8-wide glyph). Every glyph of the code page must be
// present and 8 wide; anything else fails the build.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "pc/cp437.h"

namespace {

constexpr int kRows = 16;

bool ParseLine(const std::string& line, char32_t& code_point,
               std::array<std::uint8_t, kRows>& rows) {
  const auto colon = line.find(':');
  if (colon == std::string::npos || colon == 0 || colon > 6) return false;
  const std::string bitmap = line.substr(colon + 1);
  if (bitmap.size() != 2 * kRows) return false;
  try {
    code_point =
        static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    for (int r = 0; r < kRows; ++r) {
      rows[r] = static_cast<std::uint8_t>(
          std::stoul(bitmap.substr(2 * r, 2), nullptr, 16));
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_glyph_table FONT.hex OUT.cc\n";
    return 2;
  }
  std::map<char32_t, std::array<std::uint8_t, kRows>> wanted;
  for (char32_t cp : ravinelo::kCp437Glyphs) wanted[cp] = {};
  std::map<char32_t, bool> found;

  std::ifstream font(argv[1]);
  if (!font) {
    std::cerr << "make_glyph_table: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string line;
  while (std::getline(font, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    char32_t cp = 0;
    std::array<std::uint8_t, kRows> rows{};
    if (!ParseLine(line, cp, rows)) continue;
    const auto it = wanted.find(cp);
    if (it == wanted.end()) continue;
    it->second = rows;
    found[cp] = true;
  }
  for (const auto& [cp, rows] : wanted) {
    if (!found[cp]) {
      std::fprintf(stderr, "make_glyph_table: no 8 x 16 glyph for U+%04X\n",
                   static_cast<unsigned>(cp));
      return 1;
    }
  }

  std::ofstream out(argv[2]);
  out << "// Generated from GNU Unifont (GPL-2.0-or-later with the font "
         "exception).\n"
         "#include \"hosts/window/glyphs.h\"\n\n"
         "namespace ravinelo {\n\n"
         "const std::array<GlyphBitmap, 256> kGlyphBitmaps = {{\n";
  for (std::size_t b = 0; b < ravinelo::kCp437Glyphs.size(); ++b) {
    out << "    {";
    const auto& rows = wanted[ravinelo::kCp437Glyphs[b]];
    for (int r = 0; r < kRows; ++r) {
      char digits[8];
      std::snprintf(digits, sizeof digits, "0x%02X", rows[r]);
      out << digits << (r + 1 < kRows ? ", " : "");
    }
    out << "},\n";
  }
  out << "}};\n\n}  // namespace ravinelo\n";
  out.close();
  if (!out) {
    std::cerr << "make_glyph_table: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}

// Build step of the window host: finds the VGA's 8 x 16 text-mode font in a
// video BIOS image (Debian's seabios package ships one) and writes it as a
// C++ table, so that the program carries its font and needs no font file.
//
//   make_glyph_table vgabios.bin glyph_table.cc
//
// The table is found and checked by its contents (vga_font.h); a file
// without it fails the build.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "hosts/display/font/vga_font.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_glyph_table VGABIOS.bin OUT.cc\n";
    return 2;
  }
  const ravinelo::VgaFontSearch font = ravinelo::FindVgaFontInFile(argv[1]);
  if (!font.found) {
    std::cerr << "make_glyph_table: " << argv[1] << ": " << font.error << "\n";
    return 1;
  }
  std::ofstream out(argv[2]);
  out << "// The VGA's 8 x 16 text-mode font, taken from the video BIOS of\n"
         "// the seabios package (its font table is in the public domain).\n"
         "#include \"hosts/display/glyphs.h\"\n\n"
         "namespace ravinelo {\n\n"
         "const std::array<GlyphBitmap, 256> kGlyphBitmaps = {{\n";
  for (const auto& rows : font.glyphs) {
    out << "    {";
    for (std::size_t r = 0; r < rows.size(); ++r) {
      char digits[8];
      std::snprintf(digits, sizeof digits, "0x%02X", rows[r]);
      out << digits << (r + 1 < rows.size() ? ", " : "");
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

// Build step of the terminal host: works out the tables of nearest
// terminal colours (colour_tables.h) and writes them as C++ tables, so that
// the program has them from its first picture.
//
//   make_colour_tables colour_tables.cc
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "hosts/terminal/colours/nearest_colours.h"
#include "hosts/terminal/terminal_colours.h"

namespace ravinelo {
namespace {

void Write(std::ostream& out, const char* name, const ColourTable& table) {
  out << "const ColourTable " << name << " = {{";
  for (int k = 0; k < kColourTableSize; ++k) {
    // The cast makes each entry print as a number; a std::uint8_t would go out as a raw character.
    out << (k % 16 == 0 ? "\n    " : " ") << static_cast<int>(table[k]) << ",";
  }
  out << "\n}};\n\n";
}

}  // namespace
}  // namespace ravinelo

int main(int argc, char** argv) {
  using namespace ravinelo;
  if (argc != 2) {
    std::cerr << "usage: make_colour_tables OUT.cc\n";
    return 2;
  }
  std::vector<Rgb8> palette;
  std::vector<std::uint8_t> numbers;
  // numbers[i] names palette[i], so the two grow in step: index 0 is colour 16, and a best match
  // at index 5 is stored as 21.
  for (int k = 16; k < 256; ++k) {
    numbers.push_back(static_cast<std::uint8_t>(k));
    palette.push_back(Colour256(k));
  }
  const ColourTable nearest240 =
      NearestColours(palette, numbers, kHueWeight240);
  palette.assign(kStandardColours, kStandardColours + 16);
  numbers.clear();
  for (int k = 0; k < 16; ++k) numbers.push_back(static_cast<std::uint8_t>(k));
  const ColourTable nearest16 =
      NearestColours(palette, numbers, kHueWeightStandard);
  // Cutting both lists to their first 8 keeps them paired.
  palette.resize(8);
  numbers.resize(8);
  const ColourTable nearest8 =
      NearestColours(palette, numbers, kHueWeightStandard);

  std::ofstream out(argv[1]);
  // The include matters: its extern declarations give these const tables external linkage, which a
  // const at namespace scope otherwise lacks.
  out << "// The nearest terminal colours, made by make_colour_tables.\n"
         "#include \"hosts/terminal/colours/colour_tables.h\"\n\n"
         "namespace ravinelo {\n\n";
  Write(out, "kNearest240", nearest240);
  Write(out, "kNearestStandard16", nearest16);
  Write(out, "kNearestStandard8", nearest8);
  out << "}  // namespace ravinelo\n";
  // Closing flushes what is still buffered, so the one test below catches a failed open, a failed
  // write and a failed flush alike.
  out.close();
  if (!out) {
    std::cerr << "make_colour_tables: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}

// ravinelo-picture: converts between PNG and the title picture's palette
// file and picture file.
//   ravinelo-picture to-png PALETTE PICTURE OUT.png
//   ravinelo-picture from-png IN.png PALETTE PICTURE
#include <unistd.h>

#include <cstdio>
#include <string>

#include "sys/shell_text.h"
#include "tools/picture_io.h"

namespace {

constexpr char kUsage[] =
    "usage: ravinelo-picture to-png PALETTE PICTURE OUT.png\n"
    "       ravinelo-picture from-png IN.png PALETTE PICTURE\n"
    "to-png shows a title picture (palette file and picture file) as a PNG.\n"
    "from-png makes the two files of a 320 x 200 PNG: a palette PNG keeps\n"
    "its colours and pixels, any other is reduced to 256 colours.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace ravinelo;
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc != 5 || (command != "to-png" && command != "from-png")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    if (command == "to-png") {
      IndexedPicture picture;
      picture.palette = ReadPaletteFile(argv[2]);
      picture.pixels = ReadPictureFile(argv[3]);
      WritePalettePng(argv[4], picture);
    } else {
      const IndexedPicture picture = ReadPng(argv[2]);
      WritePaletteFile(argv[3], picture.palette);
      WritePictureFile(argv[4], picture.pixels);
    }
  } catch (const ToolError& error) {
    // The message names files, which may hold any bytes.
    WriteShellLine(STDERR_FILENO,
                   std::string("ravinelo-picture: ") + error.what());
    return 1;
  }
  return 0;
}

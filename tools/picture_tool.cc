// ravinelo-picture: converts between PNG and the title picture's palette
// file and picture file, and draws the program's icon from a title picture.
//   ravinelo-picture to-png PALETTE PICTURE OUT.png
//   ravinelo-picture from-png IN.png PALETTE PICTURE
//   ravinelo-picture to-icon SIZE PALETTE PICTURE OUT.png
#include <cstdio>
#include <string>
#include <vector>

#include "app/language.h"
#include "pc/shell_text.h"
#include "sys/messages.h"
#include "sys/process.h"
#include "sys/write_all.h"
#include "tools/picture_io.h"
#include "tools/tool_command_line.h"

namespace {

constexpr char kProgram[] = "ravinelo-picture";

constexpr const char* kHelp = ravinelo::MessageText(
    "usage: ravinelo-picture to-png PALETTE PICTURE OUT.png\n"
    "       ravinelo-picture from-png IN.png PALETTE PICTURE\n"
    "       ravinelo-picture to-icon SIZE PALETTE PICTURE OUT.png\n"
    "to-png shows a title picture (palette file and picture file) as a PNG.\n"
    "from-png makes the two files of a 320 x 200 PNG: a palette PNG keeps\n"
    "its colours and pixels, any other is reduced to 256 colours.\n"
    "to-icon draws a square icon of SIZE pixels (16 to 1024) from a title\n"
    "picture: its trotter on a transparent ground; SIZE scalable makes an\n"
    "SVG of the picture's own pixels.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when done, 1 when a file cannot be read or written, 2 for\n"
    "a wrong command line. See ravinelo-picture(1).\n");

// Returns the exit status 2, so that main can pass it straight on.
int UsageError(const std::string& error) {
  return ravinelo::ToolUsageError(kProgram, error);
}

// The number of operands each command takes, the command included.
int OperandsOf(const std::string& command) {
  if (command == "to-png" || command == "from-png") return 4;
  if (command == "to-icon") return 5;
  // No command takes 0 operands, so main reads this as an unknown command.
  return 0;
}

}  // namespace

// Checks the command line in full before it opens a file: the options, the command, the number of
// operands, then SIZE. A wrong command line ends with 2, a ToolError from the file work with 1.
int main(int argc, char** argv) {
  using namespace ravinelo;
  StartLanguage();
  const ToolCommandLine parsed =
      ParseToolCommandLine(argc, argv, kProgram, Message(kHelp));
  // Tests whether a status is set and not its value: after --help it is 0, and the program must
  // end all the same.
  if (parsed.exit_status) return *parsed.exit_status;
  const std::vector<std::string>& args = parsed.operands;
  if (args.empty()) return UsageError(Message("a command is missing"));
  const std::string& command = args[0];
  const int wanted = OperandsOf(command);
  if (wanted == 0) {
    return UsageError(Message("unknown command '{1}'", {command}));
  }
  if (static_cast<int>(args.size()) != wanted) {
    const std::string takes = std::to_string(wanted - 1);
    const std::string given = std::to_string(args.size() - 1);
    return UsageError(
        command == "to-icon"
            ? Message("{1} takes {2} files after SIZE, not {3}",
                      {command, takes, given})
            : Message("{1} takes {2} files, not {3}", {command, takes, given}));
  }
  // Stays 0 for a scalable icon; a size in pixels is at least 16, so the two cannot be confused.
  int size = 0;
  if (command == "to-icon") {
    std::size_t used = 0;
    try {
      // stoi stops at the first character that is no digit: "64px" gives 64 with `used` 2, which
      // differs from the length 4 and is refused below. Text without a number, or a number too
      // large for int, throws.
      size = std::stoi(args[1], &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // Has to come before the range check, since "scalable" is no number and leaves `used` at 0.
    if (args[1] == "scalable") {
      used = args[1].size();
      size = 0;
    } else if (used != args[1].size() || size < 16 || size > 1024) {
      return UsageError(Message(
          "SIZE must be a number of pixels from 16 to 1024 or scalable, "
          "not '{1}'",
          {args[1]}));
    }
  }
  try {
    if (command == "to-png") {
      IndexedPicture picture;
      // Both files are read before the PNG is opened for writing, so bad input leaves an existing
      // output file alone. The icon branch keeps the same order.
      picture.palette = ReadPaletteFile(args[1]);
      picture.pixels = ReadPictureFile(args[2]);
      WritePalettePng(args[3], picture);
    } else if (command == "to-icon") {
      IndexedPicture picture;
      picture.palette = ReadPaletteFile(args[2]);
      picture.pixels = ReadPictureFile(args[3]);
      // The SVG is always drawn from the picture's own pixels, so it needs no size.
      if (size == 0) {
        WriteFile(args[4], IconSvg(picture));
      } else {
        WriteRgbaPng(args[4], size, size, DrawIcon(picture, size));
      }
    } else {
      // Only from-png is left here, as OperandsOf has refused other commands. The PNG is decoded
      // and reduced completely before the first of the two files is written.
      const IndexedPicture picture = ReadPng(args[1]);
      WritePaletteFile(args[2], picture.palette);
      WritePictureFile(args[3], picture.pixels);
    }
  } catch (const ToolError& error) {
    // The message names files, which may hold any bytes.
    WriteAll(kStandardError,
             ShellLine(std::string(kProgram) + ": " + error.what()));
    return 1;
  }
  return 0;
}

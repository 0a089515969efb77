// The program's command line, in the GNU form (getopt_long): `ravinelo
// [--window] [--picture=MODE] [--user-folder | DIR]`, -h/--help and
// -V/--version. Long options may be abbreviated while unambiguous and may
// follow the folder; "--" ends the options. Without arguments the program
// runs in the current directory with the picture output the terminal is
// detected to have.
#ifndef RAVINELO_APP_COMMAND_LINE_H_
#define RAVINELO_APP_COMMAND_LINE_H_

#include <optional>
#include <span>
#include <string>

#include "app/table_format.h"
#include "hosts/terminal/picture_modes.h"

namespace ravinelo {

// What the command line asks for. New options add a field here, an entry
// in the table of long options and a branch in ParseCommandLine.
struct CommandLine {
  // kExport and kImport work in the folder as kRun does, without a screen.
  enum class Action { kRun, kExport, kImport, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::string directory;  // where to work; empty for the current directory
  // --picture=MODE: the output forced for the title picture (the mode's
  // entry in kPictureModes); none for the one detected.
  std::optional<PictureOutput> picture;
  bool window = false;  // --window: in a desktop window, not the terminal
  // --user-folder: in the user's own folder (UserFolder()), not DIR.
  bool user_folder = false;
  TableFormat format = TableFormat::kCsv;  // --format: of the export
  std::string import_file;                 // --import=FILE; "-": stdin
  bool dry_run = false;  // --dry-run: the import's changes shown, not saved
  // --as-is: the import takes names a spreadsheet seems to have converted.
  bool as_is = false;
  std::string error;  // kUsageError: what was wrong, one line
};

// Parses the arguments after the program name. Any fault makes
// kUsageError (the first one is told); otherwise --help wins over
// --version, and either over the run.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// The usage lines, an explanation and a line for each option.
std::string HelpText();

}  // namespace ravinelo

#endif  // RAVINELO_APP_COMMAND_LINE_H_

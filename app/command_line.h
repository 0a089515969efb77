// The program's command line: `ravinelo [--window] [--picture=MODE]
// [--user-folder | DIR]`, --help and --version. Without arguments the program
// runs in the current directory with the picture output the terminal is
// detected to have.
#ifndef RAVINELO_APP_COMMAND_LINE_H_
#define RAVINELO_APP_COMMAND_LINE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hosts/terminal/picture_modes.h"

namespace ravinelo {

// What the command line asks for. New options add a field here and a
// branch in ParseCommandLine.
struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::string directory;  // where to work; empty for the current directory
  // --picture=MODE: the output forced for the title picture (the mode's
  // entry in kPictureModes); none for the one detected.
  std::optional<PictureOutput> picture;
  bool window = false;  // --window: in a desktop window, not the terminal
  // --user-folder: in the user's own folder (UserFolder()), not DIR.
  bool user_folder = false;
  std::string error;  // kUsageError: what was wrong, one line
};

// Parses the arguments after the program name. A later --help or --version
// wins over the run; the first fault makes kUsageError.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// "usage: ravinelo [--window] [--picture=MODE] [--user-folder | DIR]" and a
// line end.
std::string UsageText();
// The usage and a line for each option.
std::string HelpText();
// "ravinelo " and the version, a line end.
std::string VersionText(std::string_view version);

}  // namespace ravinelo

#endif  // RAVINELO_APP_COMMAND_LINE_H_

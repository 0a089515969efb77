#include "app/command_line.h"

#include <algorithm>
#include <utility>

namespace ravinelo {
namespace {

// "auto, kitty, ..., 8 or none".
std::string PictureModeNames() {
  std::string names;
  for (std::size_t k = 0; k < kPictureModes.size(); ++k) {
    if (k > 0) names += k + 1 == kPictureModes.size() ? " or " : ", ";
    names += kPictureModes[k].name;
  }
  return names;
}

CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  bool options_done = false;
  bool have_directory = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!options_done && argument == "--") {
      options_done = true;
    } else if (!options_done && argument == "--help") {
      line.action = CommandLine::Action::kHelp;
    } else if (!options_done && argument == "--version") {
      if (line.action != CommandLine::Action::kHelp) {
        line.action = CommandLine::Action::kVersion;
      }
    } else if (!options_done && argument == "--window") {
      line.window = true;
    } else if (!options_done && argument == "--user-folder") {
      line.user_folder = true;
    } else if (!options_done && (argument == "--picture" ||
                                 argument.starts_with("--picture="))) {
      std::string_view value;
      if (argument == "--picture") {
        if (i + 1 == arguments.size()) {
          return UsageError("option --picture needs a MODE");
        }
        value = arguments[++i];
      } else {
        value = argument.substr(argument.find('=') + 1);
      }
      const PictureMode* mode = FindPictureMode(value);
      if (mode == nullptr) {
        return UsageError("unknown picture mode '" + std::string(value) +
                          "' (" + PictureModeNames() + ")");
      }
      line.picture = mode->output;
    } else if (!options_done && argument.size() > 1 &&
               argument.front() == '-') {
      return UsageError("unknown option '" + std::string(argument) + "'");
    } else if (have_directory) {
      return UsageError("only one folder, not '" + std::string(argument) +
                        "' as well");
    } else if (argument.empty()) {
      return UsageError("the folder name is empty");
    } else {
      line.directory = argument;
      have_directory = true;
    }
  }
  if (line.user_folder && have_directory) {
    return UsageError("--user-folder or a folder, not both");
  }
  return line;
}

std::string UsageText() {
  return "usage: ravinelo [--window] [--picture=MODE] [--user-folder | DIR]\n";
}

std::string HelpText() {
  std::string text =
      UsageText() +
      R"(Edits the horse names in HORSES1.DAT, HORSES2.DAT and HORSES3.DAT of the
folder DIR (the current folder without it), after the title picture.

  --window        in a desktop window that looks like the PC, not in the
                  terminal
  --user-folder   in your own folder, $XDG_DATA_HOME/ravinelo (usually
                  ~/.local/share/ravinelo), made with the samples at first
  --picture=MODE  how the title picture is drawn in a terminal, MODE one of:
)";
  for (const PictureMode& mode : kPictureModes) {
    std::string name(mode.name);
    name.resize(std::max<std::size_t>(name.size() + 1, 11), ' ');
    text += "                    " + name + std::string(mode.help) + "\n";
  }
  text += R"(  --help          show this help and exit
  --version       show the version and exit

Exit status: 0 after choice 9 or Ctrl+C, 1 after a failure report, 2 for a
wrong command line, 128 + the signal's number when a signal ended it.
See ravinelo(1).
)";
  return text;
}

std::string VersionText(std::string_view version) {
  return "ravinelo " + std::string(version) + "\n";
}

}  // namespace ravinelo

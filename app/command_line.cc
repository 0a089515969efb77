#include "app/command_line.h"

#include <array>
#include <optional>
#include <utility>

namespace ravinelo {
namespace {

constexpr std::array<std::pair<std::string_view, PictureMode>, 9>
    kPictureModes = {{
        {"auto", PictureMode::kAuto},
        {"kitty", PictureMode::kKitty},
        {"sixel", PictureMode::kSixel},
        {"iterm", PictureMode::kIterm},
        {"truecolor", PictureMode::kTrueColour},
        {"256", PictureMode::kColours256},
        {"16", PictureMode::kColours16},
        {"8", PictureMode::kColours8},
        {"none", PictureMode::kNone},
    }};

std::optional<PictureMode> PictureModeNamed(std::string_view name) {
  for (const auto& [mode_name, mode] : kPictureModes) {
    if (mode_name == name) return mode;
  }
  return std::nullopt;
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
      const std::optional<PictureMode> mode = PictureModeNamed(value);
      if (!mode) {
        return UsageError("unknown picture mode '" + std::string(value) +
                          "' (auto, kitty, sixel, iterm, truecolor, 256, "
                          "16, 8 or none)");
      }
      line.picture = *mode;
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
  return line;
}

std::string UsageText() { return "usage: ravinelo [--picture=MODE] [DIR]\n"; }

std::string HelpText() {
  return UsageText() +
         R"(Edits the horse names in HORSES1.DAT, HORSES2.DAT and HORSES3.DAT of the
folder DIR (the current folder without it), after the title picture.

  --picture=MODE  how the title picture is drawn: auto (detected), kitty,
                  sixel, iterm, truecolor, 256, 16, 8, or none (black)
  --help          show this help and exit
  --version       show the version and exit

Exit status: 0 after choice 9 or Ctrl+C, 1 after a failure report, 2 for a
wrong command line, 128 + the signal's number when a signal ended it.
See ravinelo(1).
)";
}

std::string VersionText(std::string_view version) {
  return "ravinelo " + std::string(version) + "\n";
}

}  // namespace ravinelo

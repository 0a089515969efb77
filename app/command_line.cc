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
  bool exporting = false;
  bool importing = false;
  bool format_given = false;
  bool picture_given = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // The value of the option `name` given as "--name=VALUE" or "--name
    // VALUE"; nothing when `argument` is not that option.
    const auto value_of =
        [&](std::string_view name) -> std::optional<std::string_view> {
      if (options_done || !argument.starts_with(name)) return std::nullopt;
      if (argument.size() == name.size()) {
        if (i + 1 == arguments.size()) return std::string_view();
        return std::string_view(arguments[++i]);
      }
      if (argument[name.size()] != '=') return std::nullopt;
      return argument.substr(name.size() + 1);
    };
    std::optional<std::string_view> value;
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
    } else if (!options_done && argument == "--export") {
      exporting = true;
    } else if (!options_done && argument == "--dry-run") {
      line.dry_run = true;
    } else if ((value = value_of("--import"))) {
      if (value->empty()) return UsageError("option --import needs a FILE");
      line.import_file = *value;
      importing = true;
    } else if ((value = value_of("--format"))) {
      if (*value == "csv") {
        line.format = TableFormat::kCsv;
      } else if (*value == "tsv") {
        line.format = TableFormat::kTsv;
      } else {
        return UsageError("unknown table format '" + std::string(*value) +
                          "' (csv or tsv)");
      }
      format_given = true;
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
      picture_given = true;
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
  if (exporting && importing)
    return UsageError("--export or --import, not both");
  if ((exporting || importing) && (line.window || picture_given)) {
    return UsageError("--window and --picture are for the editor, not for " +
                      std::string(exporting ? "--export" : "--import"));
  }
  if (line.dry_run && !importing) {
    return UsageError("--dry-run goes with --import");
  }
  if (format_given && !exporting) {
    return UsageError(
        "--format goes with --export (an import tells by the header)");
  }
  if (line.action == CommandLine::Action::kRun) {
    if (exporting) line.action = CommandLine::Action::kExport;
    if (importing) line.action = CommandLine::Action::kImport;
  }
  return line;
}

std::string UsageText() {
  return "usage: ravinelo [--window] [--picture=MODE] [--user-folder | DIR]\n"
         "       ravinelo --export [--format=tsv] [--user-folder | DIR]\n"
         "       ravinelo --import=FILE [--dry-run] [--user-folder | DIR]\n";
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
  text += R"(  --export        write the 120 names to standard output as a UTF-8
                  table: a header line, then one name a line with its
                  alternative (number and name), race and horse; CSV
  --format=tsv    the table tab-separated instead of CSV
  --import=FILE   read such a table (CSV or TSV, any rows in any order;
                  - for standard input), check every row, and save the
                  alternatives whose names it changes; a fault is reported
                  as FILE:LINE: reason and nothing is written
  --dry-run       with --import: show each change (old -> new), save nothing
  --help          show this help and exit
  --version       show the version and exit

Exit status: 0 after choice 9 or Ctrl+C, 1 after a failure report, 2 for a
wrong command line, 128 + the signal's number when a signal ended it. An
export or import: 0 when done, 1 after a fault of the table or a file.

Example, a round trip through a spreadsheet:
  ravinelo --export races > names.csv     (edit names.csv, save it as CSV)
  ravinelo --import=names.csv --dry-run races
  ravinelo --import=names.csv races
See ravinelo(1).
)";
  return text;
}

std::string VersionText(std::string_view version) {
  return "ravinelo " + std::string(version) + "\n";
}

}  // namespace ravinelo

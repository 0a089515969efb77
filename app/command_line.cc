/*
 * Turns the arguments into a CommandLine and builds the help text. ParseCommandLine hands the
 * arguments and the table of long options to ParseOptions, then walks through the options found,
 * checking values and noting what was given. Only after that walk does it test which options go
 * together, so their order on the command line makes no difference. A fault returns at once
 * through UsageError. The picture modes named in the help and in the error for an unknown mode
 * both come from kPictureModes.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "app/options.h"
#include "sys/messages.h"

namespace ravinelo {
namespace {

// getopt_long's values of the long options without a short form.
enum : int {
  // Starting at 256 keeps these values above the character codes, so none can match 'h' or 'V' in
  // the switch of ParseCommandLine.
  kWindow = 256,
  kUserFolder,
  kPicture,
  kExport,
  kFormat,
  kImport,
  kDryRun,
  kAsIs,
};

// With nullptr as the flag, getopt_long returns the last field of an entry, and that value is what
// the switch tests. The row of zeros ends the table and must stay last.
constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"window", no_argument, nullptr, kWindow},
    {"user-folder", no_argument, nullptr, kUserFolder},
    {"picture", required_argument, nullptr, kPicture},
    {"export", no_argument, nullptr, kExport},
    {"format", required_argument, nullptr, kFormat},
    {"import", required_argument, nullptr, kImport},
    {"dry-run", no_argument, nullptr, kDryRun},
    {"as-is", no_argument, nullptr, kAsIs},
    {nullptr, 0, nullptr, 0},
};

// "auto, kitty, ..., 8 or none".
std::string PictureModeNames() {
  std::string names;
  // Stops one short of the end, because the last name goes into the message below, where a
  // translation can place the "or". Names a, b and c give "a, b" here and "a, b or c" in the end.
  for (std::size_t k = 0; k + 1 < kPictureModes.size(); ++k) {
    if (k > 0) names += ", ";
    names += kPictureModes[k].name;
  }
  // TRANSLATORS: the last of a list of names, "auto, kitty, ... or none".
  return Message("{1} or {2}", {names, kPictureModes.back().name});
}

// Starts from a fresh CommandLine, so the options read before the fault are dropped and only the
// action and the error differ from the defaults.
CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  const ParsedOptions parsed = ParseOptions(arguments, "hV", kLongOptions);
  // A fault that ParseOptions reports goes first, before the value of an option is looked at.
  if (!parsed.error.empty()) return UsageError(parsed.error);
  CommandLine line;
  bool help = false, version = false;
  bool exporting = false, importing = false;
  // line.format cannot tell --format=csv from no --format at all, since kCsv is its default, and a
  // check after the loop needs the difference.
  bool format_given = false, picture_given = false;
  // A repeated option is checked each time and the last one counts: --format=csv --format=tsv
  // gives tsv, but an unknown format in the first of the two is still a fault.
  for (const auto& [option, argument] : parsed.options) {
    switch (option) {
      case 'h':
        help = true;
        break;
      case 'V':
        version = true;
        break;
      case kWindow:
        line.window = true;
        break;
      case kUserFolder:
        line.user_folder = true;
        break;
      case kPicture: {
        const PictureMode* mode = FindPictureMode(argument);
        if (mode == nullptr) {
          return UsageError(Message("unknown picture mode '{1}' ({2})",
                                    {argument, PictureModeNames()}));
        }
        line.picture = mode->output;
        picture_given = true;
        break;
      }
      case kExport:
        exporting = true;
        break;
      case kFormat:
        if (argument == "csv") {
          line.format = TableFormat::kCsv;
        } else if (argument == "tsv") {
          line.format = TableFormat::kTsv;
        } else if (argument == "spreadsheet") {
          line.format = TableFormat::kSpreadsheet;
        } else {
          return UsageError(
              Message("unknown table format '{1}' (csv, tsv or spreadsheet)",
                      {argument}));
        }
        format_given = true;
        break;
      case kImport:
        // getopt_long accepts "--import=" as an option with an empty argument, so the missing name
        // has to be caught here.
        if (argument.empty()) {
          return UsageError(Message("option --import needs a FILE"));
        }
        line.import_file = argument;
        importing = true;
        break;
      case kDryRun:
        line.dry_run = true;
        break;
      case kAsIs:
        line.as_is = true;
        break;
    }
  }
  const std::vector<std::string>& operands = parsed.operands;
  if (operands.size() > 1) {
    return UsageError(
        Message("only one folder, not '{1}' as well", {operands[1]}));
  }
  if (!operands.empty()) {
    // An empty directory stands for the current folder, so an empty operand, as from an unset
    // shell variable in quotes, would otherwise quietly run there.
    if (operands[0].empty()) {
      return UsageError(Message("the folder name is empty"));
    }
    if (line.user_folder) {
      return UsageError(Message("--user-folder or a folder, not both"));
    }
    line.directory = operands[0];
  }
  if (exporting && importing) {
    return UsageError(Message("--export or --import, not both"));
  }
  // The check above has ruled out both at once, so when exporting is false in here, importing is
  // true and the message names the right option.
  if ((exporting || importing) && (line.window || picture_given)) {
    return UsageError(
        Message("--window and --picture are for the editor, not for {1}",
                {exporting ? "--export" : "--import"}));
  }
  if (line.dry_run && !importing) {
    return UsageError(Message("--dry-run goes with --import"));
  }
  if (line.as_is && !importing) {
    return UsageError(Message("--as-is goes with --import"));
  }
  if (format_given && !exporting) {
    return UsageError(
        Message("--format goes with --export (an import tells by the header)"));
  }
  if (exporting) line.action = CommandLine::Action::kExport;
  if (importing) line.action = CommandLine::Action::kImport;
  // These replace the action only after the checks have passed: --help --dry-run without --import
  // is still a usage error, while --export --help shows the help.
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  }
  return line;
}

std::string HelpText() {
  std::string text = Message(
      R"(Usage: ravinelo [--window] [--picture=MODE] [--user-folder | DIR]
  or:  ravinelo --export [--format=FORMAT] [--user-folder | DIR]
  or:  ravinelo --import=FILE [--dry-run] [--as-is] [--user-folder | DIR]
  or:  ravinelo --help | --version
Edits the horse names in HORSES1.DAT, HORSES2.DAT and HORSES3.DAT of the
folder DIR (the current folder without it), after the title picture.

      --window          in a desktop window that looks like the PC, not in
                          the terminal
      --user-folder     in your own folder, $XDG_DATA_HOME/ravinelo (usually
                          ~/.local/share/ravinelo), made with the samples at
                          first
      --picture=MODE    how the title picture is drawn in a terminal, MODE
                          one of:
)");
  for (const PictureMode& mode : kPictureModes) {
    std::string name(mode.name);
    // Pads the name to 11 columns so that the explanations line up, with at least one space after
    // a longer name: "kitty" gets 6 spaces, a name of 12 characters gets 1.
    name.resize(std::max<std::size_t>(name.size() + 1, 11), ' ');
    // The temporary string gives Message a terminated C string and lives until the end of this
    // statement.
    text += "                          " + name +
            Message(std::string(mode.help).c_str()) + "\n";
  }
  text += Message(
      R"(      --export          write the 120 names to standard output as a UTF-8
                          table: a header line, then one name a line with
                          its alternative (number and name), race and
                          horse; CSV
      --format=FORMAT   the table as FORMAT: csv (the default), tsv
                          (tab-separated), or spreadsheet (tab-separated
                          UTF-16, which spreadsheets open in any language)
      --import=FILE     read such a table (CSV or TSV in UTF-8, UTF-16 or
                          Windows-1252, any rows in any order; - for
                          standard input), check every row, and save the
                          alternatives whose names it changes; a fault is
                          reported as FILE:LINE: reason and nothing is
                          written
      --dry-run         with --import: show each change (old -> new), save
                          nothing
      --as-is           with --import: take the names that a spreadsheet
                          seems to have read as numbers, dates, times or
                          percentages (007 -> 7) as they are
  -h, --help            show this help and exit
  -V, --version         show the version and exit

Long options may be shortened as long as they stay unambiguous.

Exit status: 0 after choice 9 or Ctrl+C, 1 after a failure report, 2 for a
wrong command line, 128 + the signal's number when a signal ended it. An
export or import: 0 when done, 1 after a fault of the table or a file.

Example, a round trip through a spreadsheet:
  ravinelo --export races > names.csv     (edit names.csv with the name
                                           column as Text, save it as CSV)
  ravinelo --import=names.csv --dry-run races
  ravinelo --import=names.csv races

See ravinelo(1).
)");
  return text;
}

}  // namespace ravinelo

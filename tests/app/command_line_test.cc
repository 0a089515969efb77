// The command line in the GNU form: the folder, --window, --user-folder,
// --picture, -h/--help and -V/--version, abbreviations, "--", and the
// faults that end in a usage error.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ravinelo {
namespace {

using Action = CommandLine::Action;

// Gives the tests a parameter that a braced list can fill directly, as in Parse({"-h"}).
CommandLine Parse(const std::vector<const char*>& arguments) {
  return ParseCommandLine(arguments);
}

// The defaults describe a run without arguments, so the row None needs no more than its name and
// an empty list. Rows name the fields they set. C++ wants those in the order declared here, so a
// new field's place decides where rows may mention it.
struct Case {
  std::string name;
  std::vector<const char*> arguments;
  Action action = Action::kRun;
  std::string directory = "";
  // Unset means that no output was forced. --picture=auto gives this too, even after
  // --picture=kitty, so auto takes back an earlier choice.
  std::optional<PictureOutput> picture = std::nullopt;
  bool window = false;
  bool user_folder = false;
  std::string error = "";  // the whole fault, for kUsageError
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Parses) {
  const Case& c = GetParam();
  const CommandLine line = Parse(c.arguments);
  EXPECT_EQ(line.action, c.action) << line.error;
  // Compared for every action: a row that expects a run, help or version also expects an empty
  // error, and a refused one has to match word for word. A change to a message in the parser
  // therefore needs the same change in the rows below.
  EXPECT_EQ(line.error, c.error);
  // Help, version and usage errors are judged by action and error alone. HelpWinsOverARun, for
  // one, leaves open what becomes of "races" and --window once -h has won.
  if (c.action != Action::kRun) return;
  EXPECT_EQ(line.directory, c.directory);
  // Compares two optionals, so a row that sets no picture fails if the parse chose any mode.
  EXPECT_EQ(line.picture, c.picture);
  EXPECT_EQ(line.window, c.window);
  EXPECT_EQ(line.user_folder, c.user_folder);
}

// Several rows fix which of two arguments wins. The later --picture replaces the earlier, help
// beats version and a run in either order, and a fault beats help. In "-hq" the h is known, yet
// the q makes the line a usage error. Abbreviated options are reported under their full name:
// "--win=1" gives a message about '--window'. After "--" an argument is a folder even when it
// starts with a dash.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        Case{.name = "None", .arguments = {}},
        Case{.name = "Folder", .arguments = {"races"}, .directory = "races"},
        Case{.name = "FolderAfterOption",
             .arguments = {"--picture=none", "/tmp/x"},
             .directory = "/tmp/x",
             .picture = PictureOutput::kNone},
        Case{.name = "OptionAfterFolder",
             .arguments = {"x", "--picture=256"},
             .directory = "x",
             .picture = PictureOutput::kColours240},
        Case{.name = "PictureSeparateValue",
             .arguments = {"--picture", "sixel"},
             .picture = PictureOutput::kSixel},
        Case{.name = "LastPictureWins",
             .arguments = {"--picture=kitty", "--picture=8"},
             .picture = PictureOutput::kColours8},
        Case{.name = "AutoIsTheDetectedOutput",
             .arguments = {"--picture=kitty", "--picture=auto"}},
        Case{.name = "Window",
             .arguments = {"races", "--window"},
             .directory = "races",
             .window = true},
        Case{.name = "WindowInTheUserFolder",
             .arguments = {"--window", "--user-folder"},
             .window = true,
             .user_folder = true},
        // Long options shortened while they stay unambiguous.
        Case{.name = "Abbreviations",
             .arguments = {"--win", "--u", "--pic=iterm"},
             .picture = PictureOutput::kIterm2,
             .window = true,
             .user_folder = true},
        Case{.name = "AbbreviatedPictureSeparateValue",
             .arguments = {"--p", "truecolor"},
             .picture = PictureOutput::kTrueColour},
        Case{.name = "DashDashEndsOptions",
             .arguments = {"--", "--help"},
             .directory = "--help"},
        Case{.name = "DashDashAfterAnOption",
             .arguments = {"--window", "--", "-x"},
             .directory = "-x",
             .window = true},
        Case{.name = "LoneDashIsAFolder", .arguments = {"-"}, .directory = "-"},
        Case{.name = "Help", .arguments = {"--help"}, .action = Action::kHelp},
        Case{.name = "ShortHelp", .arguments = {"-h"}, .action = Action::kHelp},
        Case{.name = "HelpAbbreviated",
             .arguments = {"--he"},
             .action = Action::kHelp},
        Case{.name = "HelpWinsOverVersion",
             .arguments = {"--version", "--help"},
             .action = Action::kHelp},
        Case{.name = "ShortOptionsTogether",
             .arguments = {"-Vh"},
             .action = Action::kHelp},
        Case{.name = "HelpWinsOverARun",
             .arguments = {"races", "--window", "-h"},
             .action = Action::kHelp},
        Case{.name = "Version",
             .arguments = {"--version"},
             .action = Action::kVersion},
        Case{.name = "ShortVersion",
             .arguments = {"-V"},
             .action = Action::kVersion},
        Case{.name = "UnknownLongOption",
             .arguments = {"--window2"},
             .action = Action::kUsageError,
             .error = "unrecognized option '--window2'"},
        Case{.name = "UnknownShortOption",
             .arguments = {"-x"},
             .action = Action::kUsageError,
             .error = "invalid option -- 'x'"},
        Case{.name = "UnknownShortOptionAfterAKnownOne",
             .arguments = {"--window", "-hq"},
             .action = Action::kUsageError,
             .error = "invalid option -- 'q'"},
        Case{.name = "SingleDashLongOption",
             .arguments = {"-window"},
             .action = Action::kUsageError,
             .error = "invalid option -- 'w'"},
        Case{.name = "ArgumentToAnOptionWithout",
             .arguments = {"--help=all"},
             .action = Action::kUsageError,
             .error = "option '--help' doesn't allow an argument"},
        Case{.name = "AbbreviatedArgumentToAnOptionWithout",
             .arguments = {"--win=1"},
             .action = Action::kUsageError,
             .error = "option '--window' doesn't allow an argument"},
        Case{.name = "PictureWithoutMode",
             .arguments = {"--picture"},
             .action = Action::kUsageError,
             .error = "option '--picture' requires an argument"},
        Case{.name = "AbbreviatedPictureWithoutMode",
             .arguments = {"--pi"},
             .action = Action::kUsageError,
             .error = "option '--picture' requires an argument"},
        Case{.name = "TwoFolders",
             .arguments = {"a", "b"},
             .action = Action::kUsageError,
             .error = "only one folder, not 'b' as well"},
        Case{.name = "EmptyFolder",
             .arguments = {""},
             .action = Action::kUsageError,
             .error = "the folder name is empty"},
        Case{.name = "UserFolderAndAFolder",
             .arguments = {"races", "--user-folder"},
             .action = Action::kUsageError,
             .error = "--user-folder or a folder, not both"},
        Case{.name = "UnknownPictureMode",
             .arguments = {"--picture=ascii"},
             .action = Action::kUsageError,
             .error = "unknown picture mode 'ascii' (auto, kitty, sixel, "
                      "iterm, truecolor, 256, 16, 8 or none)"},
        Case{.name = "PictureModeIsCaseExact",
             .arguments = {"--picture=None"},
             .action = Action::kUsageError,
             .error = "unknown picture mode 'None' (auto, kitty, sixel, "
                      "iterm, truecolor, 256, 16, 8 or none)"},
        // The fault wins over --help before or after it; the first fault
        // is told.
        Case{.name = "UnknownOptionWinsOverHelp",
             .arguments = {"--help", "--frob"},
             .action = Action::kUsageError,
             .error = "unrecognized option '--frob'"},
        Case{.name = "FirstFaultIsTold",
             .arguments = {"--frob", "-x", "a", "b"},
             .action = Action::kUsageError,
             .error = "unrecognized option '--frob'"}),
    [](const auto& info) { return info.param.name; });

// The same arguments parsed twice give the same result: getopt_long's
// state does not carry over from one parse to the next.
TEST(CommandLineTest, ParsesAgainFromAFreshStart) {
  // The refused line comes first because it is the one that can leave a parse stopped in the
  // middle of its arguments.
  EXPECT_EQ(Parse({"-x"}).action, Action::kUsageError);
  // getopt_long keeps its place in the global optind. If that stayed where the parse before left
  // it, this lone -h could be skipped and the result would be a run instead of help.
  EXPECT_EQ(Parse({"-h"}).action, Action::kHelp);
  // An option followed by a folder, twice over: the second parse has to find "a" again as the only
  // folder, with nothing counted from the first.
  EXPECT_EQ(Parse({"--window", "a"}).directory, "a");
  EXPECT_EQ(Parse({"--window", "a"}).directory, "a");
}

// The help text offers every mode of the table with its words, and each
// mode it offers parses to the output the table gives it.
TEST(CommandLineTest, HelpNamesEveryPictureModeThatParses) {
  const std::string help = HelpText();
  // Walks the table itself, so a mode added to kPictureModes is tested without a new row here.
  for (const PictureMode& mode : kPictureModes) {
    // The space after the name keeps a longer word from passing for it: "auto" is not found in
    // "automatic".
    EXPECT_NE(help.find(std::string(mode.name) + " "), std::string::npos)
        << mode.name;
    // Looks for the mode's words in one piece, so a help text that breaks them over two lines
    // would fail.
    EXPECT_NE(help.find(mode.help), std::string::npos) << mode.name;
    // Parse gets only a pointer into this string, so the string has to live through the call.
    const std::string argument = "--picture=" + std::string(mode.name);
    const CommandLine line = Parse({argument.c_str()});
    EXPECT_EQ(line.action, Action::kRun) << mode.name;
    // For auto the table's output has to equal an unset picture, as the row
    // AutoIsTheDetectedOutput expects of the same argument.
    EXPECT_EQ(line.picture, mode.output) << mode.name;
  }
}

}  // namespace
}  // namespace ravinelo

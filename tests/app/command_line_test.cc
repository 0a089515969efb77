// The command line: the folder, --window, --user-folder, --picture, --help
// and --version, and the faults that end in the usage line.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ravinelo {
namespace {

using Action = CommandLine::Action;

// The picture output of --picture=auto and of no --picture: the detected one.
constexpr std::optional<PictureOutput> kAuto;

CommandLine Parse(const std::vector<const char*>& arguments) {
  return ParseCommandLine(arguments);
}

struct Case {
  std::string name;
  std::vector<const char*> arguments;
  Action action;
  std::string directory;
  std::optional<PictureOutput> picture;
};

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Parses) {
  const Case& c = GetParam();
  const CommandLine line = Parse(c.arguments);
  EXPECT_EQ(line.action, c.action) << line.error;
  EXPECT_EQ(line.directory, c.directory);
  EXPECT_EQ(line.picture, c.picture);
  EXPECT_EQ(line.error.empty(), c.action != Action::kUsageError);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        Case{"None", {}, Action::kRun, "", kAuto},
        Case{"Folder", {"races"}, Action::kRun, "races", kAuto},
        Case{"FolderAfterOption",
             {"--picture=none", "/tmp/x"},
             Action::kRun,
             "/tmp/x",
             PictureOutput::kNone},
        Case{"OptionAfterFolder",
             {"x", "--picture=256"},
             Action::kRun,
             "x",
             PictureOutput::kColours240},
        Case{"PictureSeparateValue",
             {"--picture", "sixel"},
             Action::kRun,
             "",
             PictureOutput::kSixel},
        Case{"LastPictureWins",
             {"--picture=kitty", "--picture=8"},
             Action::kRun,
             "",
             PictureOutput::kColours8},
        Case{"DashDashEndsOptions",
             {"--", "--help"},
             Action::kRun,
             "--help",
             kAuto},
        Case{"LoneDashIsAFolder", {"-"}, Action::kRun, "-", kAuto},
        Case{"Help", {"--help"}, Action::kHelp, "", kAuto},
        Case{"HelpWinsOverVersion",
             {"--version", "--help"},
             Action::kHelp,
             "",
             kAuto},
        Case{"Version", {"--version"}, Action::kVersion, "", kAuto},
        Case{
            "UnknownLongOption", {"--window2"}, Action::kUsageError, "", kAuto},
        Case{"UnknownShortOption", {"-h"}, Action::kUsageError, "", kAuto},
        Case{"TwoFolders", {"a", "b"}, Action::kUsageError, "", kAuto},
        Case{"EmptyFolder", {""}, Action::kUsageError, "", kAuto},
        Case{"UnknownPictureMode",
             {"--picture=ascii"},
             Action::kUsageError,
             "",
             kAuto},
        Case{"PictureModeIsCaseExact",
             {"--picture=None"},
             Action::kUsageError,
             "",
             kAuto},
        Case{"PictureWithoutMode",
             {"--picture"},
             Action::kUsageError,
             "",
             kAuto},
        Case{"UnknownOptionWinsOverHelp",
             {"--help", "--frob"},
             Action::kUsageError,
             "",
             kAuto}),
    [](const auto& info) { return info.param.name; });

TEST(CommandLineTest, EveryPictureModeIsNamed) {
  const std::vector<std::pair<const char*, std::optional<PictureOutput>>>
      modes = {{"auto", kAuto},
               {"kitty", PictureOutput::kKitty},
               {"sixel", PictureOutput::kSixel},
               {"iterm", PictureOutput::kIterm2},
               {"truecolor", PictureOutput::kTrueColour},
               {"256", PictureOutput::kColours240},
               {"16", PictureOutput::kColours16},
               {"8", PictureOutput::kColours8},
               {"none", PictureOutput::kNone}};
  for (const auto& [name, output] : modes) {
    const std::string argument = std::string("--picture=") + name;
    const CommandLine line = Parse({argument.c_str()});
    EXPECT_EQ(line.action, Action::kRun) << name;
    EXPECT_EQ(line.picture, output) << name;
  }
}

TEST(CommandLineTest, ErrorAndHelpNameEveryPictureMode) {
  const std::string error = Parse({"--picture=ascii"}).error;
  const std::string help = HelpText();
  for (const PictureMode& mode : kPictureModes) {
    EXPECT_NE(error.find(mode.name), std::string::npos) << mode.name;
    EXPECT_NE(help.find(std::string(mode.name) + " "), std::string::npos)
        << mode.name;
    EXPECT_NE(help.find(mode.help), std::string::npos) << mode.name;
  }
  EXPECT_NE(error.find("8 or none)"), std::string::npos) << error;
}

TEST(CommandLineTest, WindowAndUserFolder) {
  const struct {
    std::vector<const char*> arguments;
    Action action;
    bool window, user_folder;
    std::string directory;
  } cases[] = {
      {{}, Action::kRun, false, false, ""},
      {{"--window"}, Action::kRun, true, false, ""},
      {{"--window", "races"}, Action::kRun, true, false, "races"},
      {{"races", "--window"}, Action::kRun, true, false, "races"},
      {{"--window", "--user-folder"}, Action::kRun, true, true, ""},
      {{"--user-folder"}, Action::kRun, false, true, ""},
      {{"--user-folder", "races"}, Action::kUsageError, false, false, ""},
      {{"--", "--window"}, Action::kRun, false, false, "--window"},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.arguments);
    const std::string what =
        c.arguments.empty() ? "none" : std::string(c.arguments[0]);
    EXPECT_EQ(line.action, c.action) << what << " " << line.error;
    if (c.action != Action::kRun) continue;
    EXPECT_EQ(line.window, c.window) << what;
    EXPECT_EQ(line.user_folder, c.user_folder) << what;
    EXPECT_EQ(line.directory, c.directory) << what;
  }
}

TEST(CommandLineTest, UsageErrorNamesTheFault) {
  EXPECT_NE(Parse({"--frob"}).error.find("--frob"), std::string::npos);
  EXPECT_NE(Parse({"a", "b"}).error.find("'b'"), std::string::npos);
  EXPECT_NE(Parse({"--picture=ascii"}).error.find("ascii"), std::string::npos);
}

}  // namespace
}  // namespace ravinelo

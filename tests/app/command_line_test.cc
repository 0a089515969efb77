// The command line: the folder, --window, --user-folder, --picture, --help
// and --version, and the faults that end in the usage line.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravinelo {
namespace {

using Action = CommandLine::Action;

CommandLine Parse(const std::vector<const char*>& arguments) {
  return ParseCommandLine(arguments);
}

struct Case {
  std::string name;
  std::vector<const char*> arguments;
  Action action;
  std::string directory;
  PictureMode picture;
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
        Case{"None", {}, Action::kRun, "", PictureMode::kAuto},
        Case{"Folder", {"races"}, Action::kRun, "races", PictureMode::kAuto},
        Case{"FolderAfterOption",
             {"--picture=none", "/tmp/x"},
             Action::kRun,
             "/tmp/x",
             PictureMode::kNone},
        Case{"OptionAfterFolder",
             {"x", "--picture=256"},
             Action::kRun,
             "x",
             PictureMode::kColours256},
        Case{"PictureSeparateValue",
             {"--picture", "sixel"},
             Action::kRun,
             "",
             PictureMode::kSixel},
        Case{"LastPictureWins",
             {"--picture=kitty", "--picture=8"},
             Action::kRun,
             "",
             PictureMode::kColours8},
        Case{"DashDashEndsOptions",
             {"--", "--help"},
             Action::kRun,
             "--help",
             PictureMode::kAuto},
        Case{"LoneDashIsAFolder", {"-"}, Action::kRun, "-", PictureMode::kAuto},
        Case{"Help", {"--help"}, Action::kHelp, "", PictureMode::kAuto},
        Case{"HelpWinsOverVersion",
             {"--version", "--help"},
             Action::kHelp,
             "",
             PictureMode::kAuto},
        Case{
            "Version", {"--version"}, Action::kVersion, "", PictureMode::kAuto},
        Case{"UnknownLongOption",
             {"--window2"},
             Action::kUsageError,
             "",
             PictureMode::kAuto},
        Case{"UnknownShortOption",
             {"-h"},
             Action::kUsageError,
             "",
             PictureMode::kAuto},
        Case{"TwoFolders",
             {"a", "b"},
             Action::kUsageError,
             "",
             PictureMode::kAuto},
        Case{"EmptyFolder", {""}, Action::kUsageError, "", PictureMode::kAuto},
        Case{"UnknownPictureMode",
             {"--picture=ascii"},
             Action::kUsageError,
             "",
             PictureMode::kAuto},
        Case{"PictureModeIsCaseExact",
             {"--picture=None"},
             Action::kUsageError,
             "",
             PictureMode::kAuto},
        Case{"PictureWithoutMode",
             {"--picture"},
             Action::kUsageError,
             "",
             PictureMode::kAuto},
        Case{"UnknownOptionWinsOverHelp",
             {"--help", "--frob"},
             Action::kUsageError,
             "",
             PictureMode::kAuto}),
    [](const auto& info) { return info.param.name; });

TEST(CommandLineTest, EveryPictureModeIsNamed) {
  const std::vector<std::pair<const char*, PictureMode>> modes = {
      {"auto", PictureMode::kAuto},
      {"kitty", PictureMode::kKitty},
      {"sixel", PictureMode::kSixel},
      {"iterm", PictureMode::kIterm},
      {"truecolor", PictureMode::kTrueColour},
      {"256", PictureMode::kColours256},
      {"16", PictureMode::kColours16},
      {"8", PictureMode::kColours8},
      {"none", PictureMode::kNone}};
  for (const auto& [name, mode] : modes) {
    const std::string argument = std::string("--picture=") + name;
    const CommandLine line = Parse({argument.c_str()});
    EXPECT_EQ(line.action, Action::kRun) << name;
    EXPECT_EQ(line.picture, mode) << name;
  }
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

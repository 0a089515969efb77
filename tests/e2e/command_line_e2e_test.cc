// The real binary's command line: --help and --version without a terminal,
// the usage line and exit status 2 for a wrong command line, `ravinelo DIR`,
// and the line on standard error that names the file of a fatal stop.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/session_steps.h"
#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr milliseconds kDeadline{8000};

// Runs the binary with `arguments` through sh, standard output and standard
// error kept apart: returns the status, fills `out` and `err`.
int RunBinary(const std::string& arguments, std::string& out,
              std::string& err) {
  const fs::path scratch =
      fs::temp_directory_path() /
      ("ravinelo-cli-" + std::to_string(::getpid()) + "-" +
       std::to_string(
           std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(scratch);
  const std::string o = (scratch / "out").string();
  const std::string e = (scratch / "err").string();
  const int status = RunCommand({"sh", "-c",
                                 "'" + RavineloBinary() + "' " + arguments +
                                     " >'" + o + "' 2>'" + e + "' </dev/null"})
                         .status;
  out = RunCommand({"cat", o}).output;
  err = RunCommand({"cat", e}).output;
  fs::remove_all(scratch);
  return status;
}

TEST(CommandLineE2eTest, VersionAndHelpPrintAndExitWithoutATerminal) {
  for (const char* arguments : {"--version", "-V", "--vers"}) {
    std::string out, err;
    EXPECT_EQ(RunBinary(arguments, out, err), 0) << arguments;
    EXPECT_EQ(out,
              "ravinelo 1.02\n"
              "Copyright (C) 2026 The Ravinelo developers\n"
              "License GPLv3+: GNU GPL version 3 or later "
              "<https://gnu.org/licenses/gpl.html>.\n"
              "This is free software: you are free to change and "
              "redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n")
        << arguments;
    EXPECT_EQ(err, "") << arguments;
  }
  for (const char* arguments : {"--help", "-h", "--h", "--window --help"}) {
    std::string out, err;
    EXPECT_EQ(RunBinary(arguments, out, err), 0) << arguments;
    EXPECT_EQ(out.rfind("Usage: ravinelo [--window] [--picture=MODE] "
                        "[--user-folder | DIR]\n",
                        0),
              0u)
        << arguments << ": " << out;
    EXPECT_NE(out.find("--picture=MODE"), std::string::npos);
    EXPECT_EQ(err, "") << arguments;
  }
}

// --help and --version into a full disk or a closed standard output: the
// failed write is told and the status is 1, not 0.
TEST(CommandLineE2eTest, FailedWriteOfHelpOrVersionEndsWithOne) {
  for (const char* arguments :
       {"--help >/dev/full", "--version >/dev/full", "--help >&-", "-V >&-"}) {
    const CommandResult run = RunCommand(
        {"sh", "-c", "'" + RavineloBinary() + "' 2>&1 " + arguments});
    EXPECT_EQ(run.status, 1) << arguments;
    EXPECT_EQ(run.output.rfind("ravinelo: write error: ", 0), 0u)
        << arguments << ": " << run.output;
  }
}

TEST(CommandLineE2eTest, WrongCommandLinesTellTheFaultAndExitTwo) {
  const struct {
    const char* arguments;
    const char* fault;
  } cases[] = {
      {"--frob", "unrecognized option '--frob'"},
      {"one two", "only one folder, not 'two' as well"},
      {"--picture=ascii", "unknown picture mode 'ascii'"},
      {"--picture", "option '--picture' requires an argument"},
      {"-x", "invalid option -- 'x'"},
  };
  for (const auto& c : cases) {
    std::string out, err;
    EXPECT_EQ(RunBinary(c.arguments, out, err), 2) << c.arguments;
    EXPECT_EQ(out, "") << c.arguments;
    EXPECT_EQ(err.rfind(std::string("ravinelo: ") + c.fault, 0), 0u)
        << c.arguments << ": " << err;
    EXPECT_TRUE(
        err.ends_with("\nTry 'ravinelo --help' for more information.\n"))
        << c.arguments << ": " << err;
  }
}

// A copy of the program without its host modules: --version needs none,
// a run in either host tells which module it lacks and ends with status 1.
TEST(CommandLineE2eTest, MissingHostModuleIsToldWithStatusOne) {
  const fs::path dir = fs::temp_directory_path() /
                       ("ravinelo-alone-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(RavineloBinary(), dir / "ravinelo",
                fs::copy_options::overwrite_existing);
  const std::string program = "'" + (dir / "ravinelo").string() + "'";
  EXPECT_EQ(RunCommand({"sh", "-c", program + " --version"}).status, 0);
  for (const auto& [arguments, module] :
       {std::pair{" --window", "ravinelo-window.so"},
        std::pair{"", "ravinelo-terminal.so"}}) {
    const CommandResult run = RunCommand(
        {"sh", "-c", "DISPLAY=:0 " + program + arguments + " 2>&1 </dev/null"});
    EXPECT_EQ(run.status, 1) << arguments;
    EXPECT_EQ(run.output.rfind("ravinelo: cannot load a host module: ", 0), 0u)
        << run.output;
    EXPECT_NE(run.output.find(module), std::string::npos) << run.output;
  }
  fs::remove_all(dir);
}

TEST(CommandLineE2eTest, MissingFolderIsNamedWithTheSystemsReason) {
  std::string out, err;
  EXPECT_EQ(RunBinary("/nonexistent/races", out, err), 1);
  EXPECT_EQ(err, "ravinelo: /nonexistent/races: No such file or directory\n");
}

TEST(CommandLineE2eTest, WorksInTheFolderGiven) {
  TmuxSession tmux;
  fs::create_directory(tmux.work_dir() / "races");
  for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                           "ravinelo.pal", "ravinelo.kuv"}) {
    tmux.CopyDataFile(name, std::string("races/") + name);
  }
  TmuxSession::Options options;
  options.program = "'" + RavineloBinary() + "' races";
  tmux.Start(options);
  ASSERT_TRUE(RenameFirstHorseAndSave(tmux, "Kansio", kDeadline));

  const std::string saved = tmux.ReadFile("races/HORSES1.DAT").value_or("");
  EXPECT_EQ(saved.rfind("\"Kansio\",", 0), 0u) << saved;
  EXPECT_FALSE(tmux.ReadFile("HORSES1.DAT").has_value());
}

TEST(CommandLineE2eTest, FatalStopNamesTheFileOnStandardError) {
  // Name files only, and the build tree has no installed title picture.
  TmuxSession tmux;
  for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"}) {
    tmux.CopyDataFile(name);
  }
  TmuxSession::Options options;
  options.program = "'" + RavineloBinary() + "' 2>stderr.txt";
  tmux.Start(options);
  ASSERT_TRUE(tmux.WaitForFormat("#{alternate_on}", "1", kDeadline));
  // The report's key wait, on a black screen: keys typed before it begins
  // are discarded, so one is sent until the program ends.
  std::optional<int> status;
  for (int attempt = 0; attempt < 40 && !status; ++attempt) {
    tmux.SendText("x");
    status = tmux.WaitForExit(milliseconds(200));
  }
  ASSERT_EQ(status, 1) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("File not found in module RAVINELO"),
            std::string::npos)
      << tmux.Capture();
  EXPECT_EQ(tmux.ReadFile("stderr.txt"),
            "ravinelo: ravinelo.pal: No such file or directory\n");
}

// Names that hold escape sequences (a title change, a screen clear, a C1
// CSI) reach the shell escaped: the folder of the command line, and the
// file of a fatal stop, here the installed picture of a program whose
// installation folder has such a name. The terminal obeys none of them: the
// pane's title stays.
TEST(CommandLineE2eTest, NamesWithEscapeSequencesAreShownEscaped) {
  const std::string hostile =
      "in\x1b]2;owned\a\x1b[2J\xc2\x9b"
      "31m";
  const std::string shown = "in\\e]2;owned\\a\\e[2J\\xc2\\x9b31m";

  std::string out, err;
  EXPECT_EQ(RunBinary("'" + hostile + "'", out, err), 1);
  EXPECT_EQ(err, "ravinelo: " + shown + ": No such file or directory\n");

  for (const bool to_terminal : {false, true}) {
    TmuxSession tmux;
    for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"}) {
      tmux.CopyDataFile(name);
    }
    // The palette is there, the picture file is not.
    const fs::path installed = tmux.work_dir() / hostile;
    fs::create_directories(installed / "bin");
    fs::create_directories(installed / "share" / "ravinelo");
    fs::copy_file(RavineloBinary(), installed / "bin" / "ravinelo");
    // The terminal's module beside the program, where it looks second.
    fs::copy_file(
        fs::path(RavineloBinary()).parent_path() / "ravinelo-terminal.so",
        installed / "bin" / "ravinelo-terminal.so");
    fs::copy_file(DataFile("ravinelo.pal"),
                  installed / "share" / "ravinelo" / "ravinelo.pal");
    TmuxSession::Options options;
    options.program = "'" + (installed / "bin" / "ravinelo").string() + "'" +
                      (to_terminal ? "" : " 2>stderr.txt");
    tmux.Start(options);
    ASSERT_TRUE(tmux.WaitForFormat("#{alternate_on}", "1", kDeadline));
    std::optional<int> status;
    for (int attempt = 0; attempt < 40 && !status; ++attempt) {
      tmux.SendText("x");
      status = tmux.WaitForExit(milliseconds(200));
    }
    ASSERT_EQ(status, 1) << tmux.Capture();
    const std::string line = "ravinelo: " + tmux.work_dir().string() + "/" +
                             shown +
                             "/bin/../share/ravinelo/ravinelo.kuv: No such "
                             "file or directory";
    if (to_terminal) {
      // The pane wraps the long line: capture-pane -J joins its rows again.
      const std::string screen =
          tmux.Tmux({"capture-pane", "-p", "-J", "-t", "e2e"}).output;
      EXPECT_NE(screen.find(line), std::string::npos) << screen;
      EXPECT_NE(tmux.Format("#{pane_title}"), "owned");
    } else {
      EXPECT_EQ(tmux.ReadFile("stderr.txt"), line + "\n");
    }
  }
}

// The title and its fade as --picture=MODE draws them on a 256-colour
// terminal: what the screen shows while the title waits, and whether the
// output used colours of the 256-colour cube other than its black, 16
// (ncurses writes 38;5;N and 48;5;N only for N of 16 and more here).
struct PictureCase {
  const char* mode;
  bool drawn;         // symbols on the screen while the title waits
  bool cube_colours;  // colours 16 to 255 written
};

class PictureOptionE2eTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureOptionE2eTest, DrawsTheTitleAsAsked) {
  const PictureCase& c = GetParam();
  TmuxSession tmux;
  for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                           "ravinelo.pal", "ravinelo.kuv"}) {
    tmux.CopyDataFile(name);
  }
  TmuxSession::Options options;
  options.program = "'" + RavineloBinary() + "' --picture=" + c.mode;
  tmux.Start(options);
  tmux.RecordOutput();
  ASSERT_TRUE(tmux.WaitForFormat("#{alternate_on}", "1", kDeadline));
  // The title waits for a key: drawn by then, or black for good.
  const std::vector<std::string> blank(25);
  if (c.drawn) {
    EXPECT_TRUE(tmux.WaitForChange(blank, kDeadline));
  } else {
    std::this_thread::sleep_for(milliseconds(500));
    EXPECT_EQ(tmux.CaptureRows(), blank) << tmux.Capture();
  }

  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForText("Poistu", kDeadline)) << tmux.Capture();
  tmux.SendText("9");
  tmux.SendKeys({"Enter"});
  ASSERT_EQ(tmux.WaitForExit(kDeadline), 0);
  const std::string output = tmux.RecordedOutput();
  EXPECT_EQ(
      std::regex_search(
          output, std::regex("\x1b\\[[0-9;]*[34]8;5;"
                             "(1[7-9]|[2-9][0-9]|1[0-9][0-9]|2[0-5][0-9])")),
      c.cube_colours);
}

INSTANTIATE_TEST_SUITE_P(Modes, PictureOptionE2eTest,
                         ::testing::Values(PictureCase{"256", true, true},
                                           PictureCase{"16", true, false},
                                           PictureCase{"none", false, false}),
                         [](const auto& info) {
                           return std::string("Mode") + info.param.mode;
                         });

}  // namespace
}  // namespace ravinelo::testing

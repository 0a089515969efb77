// The end-to-end harness itself, against small shell programs: typed keys
// reach the program, the screen and the exit status come back, and a program
// that leaves the terminal in a bad state is seen to do so.
#include "tests/support/tmux_session.h"

#include <gtest/gtest.h>

#include <csignal>

namespace ravinelo::testing {
namespace {

TmuxSession::Options Program(std::string command) {
  TmuxSession::Options options;
  options.program = std::move(command);
  return options;
}

TEST(TmuxSessionTest, TypesReadsScreenAndExitStatus) {
  TmuxSession tmux;
  tmux.WriteFile("in.txt", "from the file\n");
  tmux.Start(Program(
      "sh -c 'cat in.txt; printf \"\\303\\244\\303\\266 ready\\n\"; read x; "
      "echo \"got $x\" > out.txt; exit 3'"));
  ASSERT_TRUE(tmux.WaitForText("äö ready")) << tmux.Capture();
  EXPECT_EQ(tmux.Row(1), "from the file");
  tmux.SendText("abc ä");
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(tmux.WaitForExit(), 3);
  EXPECT_EQ(tmux.ReadFile("out.txt"), "got abc ä\n");
  EXPECT_EQ(tmux.CaptureRows().size(), 25u);
  EXPECT_TRUE(tmux.TerminalStateAfterExit().IsAsFound());
}

TEST(TmuxSessionTest, SeesTerminalLeftRawOnAlternateScreen) {
  TmuxSession tmux;
  tmux.Start(Program("sh -c 'stty raw -echo; tput smcup; tput civis; exit 0'"));
  ASSERT_EQ(tmux.WaitForExit(), 0);
  const TerminalState state = tmux.TerminalStateAfterExit();
  EXPECT_TRUE(state.alternate_screen);
  EXPECT_FALSE(state.cursor_visible);
  EXPECT_FALSE(state.canonical);
  EXPECT_FALSE(state.echo);
  EXPECT_FALSE(state.IsAsFound());
}

TEST(TmuxSessionTest, SignalReachesTheProgramAndResizeTheTerminal) {
  TmuxSession tmux;
  tmux.Start(
      Program("sh -c 'trap \"stty size > s.tmp; mv s.tmp size.txt\" WINCH; "
              "echo up; "
              "while :; do sleep 0.01; done'"));
  ASSERT_TRUE(tmux.WaitForText("up"));
  tmux.Resize(100, 30);
  ASSERT_TRUE(tmux.WaitForFile("size.txt"));
  EXPECT_EQ(tmux.ReadFile("size.txt"), "30 100\n");
  tmux.Signal(SIGTERM);
  EXPECT_EQ(tmux.WaitForExit(), 128 + SIGTERM);
}

}  // namespace
}  // namespace ravinelo::testing

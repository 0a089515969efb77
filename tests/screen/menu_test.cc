// The main menu, its dispatch and the stops, driven through the whole program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "support/menu_rows.h"
#include "support/program_fixture.h"

namespace ravinelo::testing {
namespace {

using ::testing::ElementsAreArray;

using MenuTest = ProgramTest;

TEST_F(MenuTest, FirstMenuRowByRow) {
  DismissTitle();
  EXPECT_EQ(Run(), std::nullopt);
  const Snapshot& menu = host.last();
  EXPECT_THAT(menu.rows, ElementsAreArray(MenuRows(1)));
  EXPECT_EQ(menu.mode.mode, 0);
  EXPECT_EQ(menu.screen.columns(), 80);
  EXPECT_EQ(menu.screen.cursor_row(), 24);
  EXPECT_EQ(menu.screen.cursor_column(), 3);
  EXPECT_EQ(menu.screen.cursor_shape(), CursorShape::kUnderline);
}

TEST_F(MenuTest, ChoiceOneCyclesTheAlternative) {
  DismissTitle();
  for (int i = 0; i < 3; ++i) host.AddLine("1");
  EXPECT_EQ(Run(), std::nullopt);
  // Snapshots: title, then one menu before each reply key.
  std::vector<std::string> row4;
  for (const Snapshot& s : host.snapshots()) {
    if (s.Row(24) == "?" && s.Row(1).starts_with("Ravinelo")) {
      row4.push_back(s.Row(4));
    }
  }
  EXPECT_THAT(row4, ElementsAreArray({AlternativeRow(1), AlternativeRow(2),
                                      AlternativeRow(3), AlternativeRow(1)}));
  EXPECT_THAT(host.last().rows, ElementsAreArray(MenuRows(1)));
}

TEST_F(MenuTest, RepliesThatMatchNoChoiceRedrawTheSameMenu) {
  for (const char* reply : {"0", "10", "2.5", "-1", "", "1.5", "-0"}) {
    SCOPED_TRACE(reply);
    host = ScriptedHost();
    pc = Pc();
    DismissTitle();
    host.AddLine(reply);
    EXPECT_EQ(Run(), std::nullopt);
    EXPECT_THAT(host.last().rows, ElementsAreArray(MenuRows(1)));
  }
}

TEST_F(MenuTest, ReplyReadAsExactlyTwoOpensRaceOne) {
  DismissTitle();
  host.AddLine("2.0");
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(host.last().Row(3),
            "Ensimmäinen lähtö, 1. hevonen. Vanha nimi: Junttila 1");
}

TEST_F(MenuTest, KeyThatDismissesTheTitleIsNotPartOfTheFirstReply) {
  host.Add(keys::Char('5'));
  host.AddLine("9");
  EXPECT_EQ(Run(), 0);
}

TEST_F(MenuTest, RejectedReplyIsAskedAgainBelowTheMenu) {
  DismissTitle();
  host.AddLine("x");
  EXPECT_EQ(Run(), std::nullopt);
  const Snapshot& s = host.last();
  // Three line ends scrolled the menu up by three rows; it was not redrawn.
  EXPECT_EQ(s.Row(1), "1. Vaihtoehto: 1 = Junttila");
  EXPECT_EQ(s.Row(19), "9. Poistu.");
  EXPECT_EQ(s.Row(20), "");
  EXPECT_EQ(s.Row(21), "? x");
  EXPECT_EQ(s.Row(22), "");
  EXPECT_EQ(s.Row(23), "Redo from start");
  EXPECT_EQ(s.Row(24), "?");
  EXPECT_EQ(s.Row(25), "");
}

TEST_F(MenuTest, ChoiceNineClearsTheScreenAndEnds) {
  DismissTitle();
  host.AddLine("1");  // an unsaved change of state does not stop the end
  host.AddLine("9");
  EXPECT_EQ(Run(), 0);
  const Snapshot end = ScriptedHost::Capture(pc);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(end.Row(row), "") << row;
  EXPECT_EQ(end.screen.cursor_row(), 1);
  EXPECT_EQ(end.screen.cursor_column(), 1);
  EXPECT_EQ(host.restores(), 1);
  EXPECT_EQ(host.stdout_bytes(), "");
}

TEST_F(MenuTest, CtrlCWhileTypingGivesTheBreakStop) {
  DismissTitle();
  host.Add(keys::Text("12"));
  host.Add(keys::Break());
  host.Add(keys::Char('q'));  // the key that ends the wait
  EXPECT_EQ(Run(), 0);
  const Snapshot& wait = host.last();
  EXPECT_EQ(wait.Row(24), "? 12*Break*");
  EXPECT_EQ(wait.Row(25), "Hit any key to return to system");
  EXPECT_EQ(host.keys_left(), 0u);
  EXPECT_EQ(host.restores(), 1);
}

TEST_F(MenuTest, MissingFirstNameFileGivesTheReportAndKeyWait) {
  std::remove("HORSES1.DAT");
  DismissTitle();
  host.Add(keys::Char('x'));
  EXPECT_EQ(Run(), 1);
  const Snapshot& wait = host.last();
  EXPECT_TRUE(std::regex_match(
      wait.Row(2), std::regex("File not found in module RAVINELO at address "
                              "[0-9A-F]{4}:[0-9A-F]{4}")))
      << wait.Row(2);
  EXPECT_EQ(wait.Row(3), "");
  EXPECT_EQ(wait.Row(4), "Hit any key to return to system");
  // After the terminal is given back the report line is repeated in the shell.
  EXPECT_EQ(host.stdout_bytes(), wait.Row(2) + "\n");
}

TEST_F(MenuTest, KeysTypedBeforeTheKeyWaitDoNotEndIt) {
  std::remove("HORSES1.DAT");
  bool typed = false;
  int pictures = 0;
  host.set_on_present([&typed, &pictures](Pc& pc) {
    // Typed while the title fades (the first picture is the one that waits
    // for a key), before the report is written.
    if (pc.display.current.mode == 13 && ++pictures == 3) {
      std::vector<KeyEvent> ab = {keys::Char('a'), keys::Char('b')};
      pc.keys.TakeAll(ab);
      typed = true;
    }
  });
  DismissTitle();
  host.Add(keys::Char('x'));
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(typed);
  EXPECT_EQ(host.keys_left(), 0u);  // the wait took a key of its own
  EXPECT_EQ(host.last().Row(4), "Hit any key to return to system");
}

TEST_F(MenuTest, FatalReportWithRedirectedOutputGoesOnlyThereWithoutKeyWait) {
  std::remove("HORSES1.DAT");
  host.set_stdout_is_console(false);
  DismissTitle();
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(std::regex_match(
      host.stdout_bytes(),
      std::regex("\r\nFile not found in module RAVINELO at address "
                 "[0-9A-F]{4}:[0-9A-F]{4}\r\n")));
  EXPECT_EQ(host.snapshots().size(), 1u);  // only the title waited for a key
}

}  // namespace
}  // namespace ravinelo::testing

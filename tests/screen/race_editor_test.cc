// The race editor and the restore and save commands, driven through the whole
// program; their effect is read back from the name files on disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/program_fixture.h"

namespace ravinelo::testing {
namespace {

using ::testing::ElementsAre;

// Plays a whole session through the program: each test queues its replies on the scripted host,
// calls Run() once, and then checks the last screen, the snapshots or the bytes of the name files.
// Replies are taken in order, so they have to mirror the program's questions: a menu choice, then
// eight names for a race or one scope answer for restore and save. Run() gives std::nullopt when
// the replies run out while the program still asks, otherwise the exit status. Edits stay in
// memory until choice 8 writes them.
class RaceEditorTest : public ProgramTest {
 protected:
  // Replies for the eight horses of one race.
  void AddRaceReplies(const std::vector<std::string>& replies) {
    for (const std::string& reply : replies) host.AddLine(reply);
  }
  // Call this only where the menu is the next to ask: "8" is a command there, but inside an
  // unfinished race it would be taken as a horse's name.
  void AddSaveAllAndQuit() {
    host.AddLine("8");
    host.AddLine("A");
    host.AddLine("9");
  }
  std::string File(int alternative) {
    return ReadBytes("HORSES" + std::to_string(alternative) + ".DAT");
  }
  // The label rows shown in the snapshots, in order.
  std::vector<std::string> Labels() {
    std::vector<std::string> labels;
    for (const Snapshot& s : host.snapshots()) {
      // The cursor stands on the prompt's row, so the label is the row above. With the cursor on
      // row 1 this is 0, which the check for row >= 1 keeps from being read.
      const int row = s.screen.cursor_row() - 1;
      if (row >= 1 && s.Row(row + 1) == "Uusi nimi: (ENTER Ohittaa)?") {
        labels.push_back(s.Row(row));
      }
    }
    return labels;
  }
};

TEST_F(RaceEditorTest, LabelsRowByRow) {
  DismissTitle();
  host.AddLine("6");  // race 5
  // Seven replies leave the eighth prompt open when the script runs out. The names begin at (5 -
  // 1) * 8 + 1 = 33.
  AddRaceReplies({"", "", "", "", "", "", ""});
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_THAT(Labels(),
              ElementsAre("Viides lähtö, 1. hevonen. Vanha nimi: Junttila 33",
                          "Viides lähtö, 2. hevonen. Vanha nimi: Junttila 34",
                          "Viides lähtö, 3. hevonen. Vanha nimi: Junttila 35",
                          "Viides lähtö, 4. hevonen. Vanha nimi: Junttila 36",
                          "Viides lähtö, 5. hevonen. Vanha nimi: Junttila 37",
                          "Viides lähtö, 6. hevonen. Vanha nimi: Junttila 38",
                          "Viides lähtö, 7. hevonen. Vanha nimi: Junttila 39",
                          "Viides lähtö, 8. hevonen. Vanha nimi: Junttila 40"));
  // 25 lines in a 24-row text area: the first empty row scrolled away.
  const Snapshot& last = host.last();
  // Each horse takes three rows: label, prompt and an empty one. After the scroll label 1 is on
  // row 2 and label 8 on row 2 + 7 * 3 = 23.
  EXPECT_EQ(last.Row(1), "");
  EXPECT_EQ(last.Row(2), "Viides lähtö, 1. hevonen. Vanha nimi: Junttila 33");
  EXPECT_EQ(last.Row(3), "Uusi nimi: (ENTER Ohittaa)?");
  EXPECT_EQ(last.Row(4), "");
  EXPECT_EQ(last.Row(22), "");
  EXPECT_EQ(last.Row(24), "Uusi nimi: (ENTER Ohittaa)?");
  // The prompt fills columns 1 to 27 and a space follows, so the reply starts in column 29.
  EXPECT_EQ(last.screen.cursor_column(), 29);
}

TEST_F(RaceEditorTest, FirstScreenOfRaceOne) {
  DismissTitle();
  host.AddLine("2");
  EXPECT_EQ(Run(), std::nullopt);
  const Snapshot& s = host.last();
  EXPECT_EQ(s.Row(1), "");
  EXPECT_EQ(s.Row(2), "");
  EXPECT_EQ(s.Row(3), "Ensimmäinen lähtö, 1. hevonen. Vanha nimi: Junttila 1");
  EXPECT_EQ(s.Row(4), "Uusi nimi: (ENTER Ohittaa)?");
  EXPECT_EQ(s.Row(5), "");
}

TEST_F(RaceEditorTest, FortyByteNameStartsOnTheNextRow) {
  auto names = initial_names[0];
  // The label takes 42 columns and a space; 40 more make 83, past the 80 of the row, so the name
  // moves down whole instead of being split.
  names[0] = std::string(40, 'N');
  WriteBytes("HORSES1.DAT", OneLineRecord(names));
  DismissTitle();
  host.AddLine("2");
  EXPECT_EQ(Run(), std::nullopt);
  const Snapshot& s = host.last();
  EXPECT_EQ(s.Row(3), "Ensimmäinen lähtö, 1. hevonen. Vanha nimi:");
  EXPECT_EQ(s.Row(4), std::string(40, 'N'));
  EXPECT_EQ(s.Row(5), "Uusi nimi: (ENTER Ohittaa)?");
}

TEST_F(RaceEditorTest, EightEmptyRepliesChangeNothing) {
  const std::string before[] = {File(1), File(2), File(3)};
  DismissTitle();
  host.AddLine("4");
  AddRaceReplies({"", "", "", "", "", "", "", ""});
  AddSaveAllAndQuit();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(File(1), before[0]);
  EXPECT_EQ(File(2), before[1]);
  EXPECT_EQ(File(3), before[2]);
}

TEST_F(RaceEditorTest, ReplyReplacesOnlyItsOwnSlotOfTheCurrentAlternative) {
  // Every prompt of every race, in the second alternative.
  DismissTitle();
  host.AddLine("1");
  auto expected = initial_names[1];
  for (int race = 1; race <= 5; ++race) {
    host.AddLine(std::to_string(race + 1));
    for (int horse = 1; horse <= 8; ++horse) {
      const std::string name =
          "Uusi " + std::to_string(race) + std::to_string(horse) + "ä";
      // Horses 3 and 6 get an empty reply, so kept slots lie between replaced ones. Slots run on
      // through the races: race 2, horse 1 is index (2 - 1) * 8 + 0 = 8, and race 5, horse 8 is
      // 39.
      host.AddLine(horse % 3 == 0 ? "" : name);
      if (horse % 3 != 0) expected[(race - 1) * 8 + horse - 1] = name;
    }
  }
  AddSaveAllAndQuit();
  EXPECT_EQ(Run(), 0);
  // ä is stored as the code-page-437 byte 0x84.
  for (auto& name : expected) {
    // In UTF-8 ä is two bytes, so two are cut off and one is added.
    if (name.ends_with("ä")) name = name.substr(0, name.size() - 2) + "\x84";
  }
  EXPECT_EQ(File(2), OneLineRecord(expected));
  EXPECT_EQ(File(1), OneLineRecord(initial_names[0]));
  EXPECT_EQ(File(3), OneLineRecord(initial_names[2]));
}

TEST_F(RaceEditorTest, OldNameShownIsTheUnsavedOne) {
  DismissTitle();
  host.AddLine("3");
  AddRaceReplies({"Salama", "", "", "", "", "", "", ""});
  host.AddLine("3");
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(host.last().Row(3), "Toinen lähtö, 1. hevonen. Vanha nimi: Salama");
}

TEST_F(RaceEditorTest, BytesANameFileCannotCarryAreDropped) {
  DismissTitle();
  host.AddLine("2");
  // AskText keeps an inner double quote; the editor drops it, and a reply of
  // nothing else keeps the old name.
  host.Add(keys::Line("Ta\"hti"));
  host.Add(keys::Line("\x1A"));
  AddRaceReplies({"", "", "", "", "", ""});
  AddSaveAllAndQuit();
  EXPECT_EQ(Run(), 0);
  auto expected = initial_names[0];
  expected[0] = "Tahti";
  EXPECT_EQ(File(1), OneLineRecord(expected));
}

// Which files the scope answer saves: the files start in the unquoted
// one-per-line form, so a saved file is the one-line form.
TEST_F(RaceEditorTest, SaveScopeAnswers) {
  struct Case {
    const char* reply;
    bool all;
  };
  for (const Case& c :
       {Case{"a", true}, Case{"A", true}, Case{"aa", false}, Case{"all", false},
        Case{"v", false}, Case{"V", false}, Case{"", false}}) {
    SCOPED_TRACE(c.reply);
    // A new host and Pc drop the keys, snapshots and screen of the previous case. The files on
    // disk would carry over, so they are written again below.
    host = ScriptedHost();
    pc = Pc();
    for (int a = 1; a <= 3; ++a) {
      std::string lines;
      for (const auto& name : initial_names[a - 1]) lines += name + "\r\n";
      WriteBytes("HORSES" + std::to_string(a) + ".DAT", lines);
    }
    const std::string unquoted_3 = File(3);
    DismissTitle();
    host.AddLine("1");
    host.AddLine("1");  // alternative 3 is current
    host.AddLine("8");
    host.AddLine(c.reply);
    host.AddLine("9");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(File(3), OneLineRecord(initial_names[2]));
    for (int a = 1; a <= 2; ++a) {
      // Files 1 and 2 have the one-line form only if this run saved them, so comparing with it
      // tells a saved file from an untouched one.
      EXPECT_EQ(File(a) == OneLineRecord(initial_names[a - 1]), c.all) << a;
    }
    EXPECT_NE(unquoted_3, File(3));
  }
}

TEST_F(RaceEditorTest, RestoringTheCurrentAlternativeKeepsTheOthersEdits) {
  DismissTitle();
  host.AddLine("2");
  AddRaceReplies({"Eka", "", "", "", "", "", "", ""});
  host.AddLine("1");  // alternative 2
  host.AddLine("2");
  AddRaceReplies({"Toka", "", "", "", "", "", "", ""});
  // Alternative 2 is current here, and "v" restores it alone. The save of all three then writes
  // out what memory holds, so file 1 shows the kept edit and file 2 the restored names.
  host.AddLine("7");
  host.AddLine("v");
  AddSaveAllAndQuit();
  EXPECT_EQ(Run(), 0);
  auto first = initial_names[0];
  first[0] = "Eka";
  EXPECT_EQ(File(1), OneLineRecord(first));
  EXPECT_EQ(File(2), OneLineRecord(initial_names[1]));
}

TEST_F(RaceEditorTest, RestoringAllThrowsAwayEveryEdit) {
  DismissTitle();
  host.AddLine("2");
  AddRaceReplies({"Eka", "", "", "", "", "", "", ""});
  host.AddLine("7");
  host.AddLine("A");
  host.AddLine("2");
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(host.last().Row(3),
            "Ensimmäinen lähtö, 1. hevonen. Vanha nimi: Junttila 1");
}

TEST_F(RaceEditorTest, RestoringFromAnEmptyFileKeepsTheNamesInMemory) {
  // Emptied before the start, so the table begins with 40 empty names and "Eka" is the only one
  // set. Had the later restore cleared the table, the saved record would lack "Eka" too.
  WriteBytes("HORSES1.DAT", "");
  DismissTitle();
  host.AddLine("2");
  AddRaceReplies({"Eka", "", "", "", "", "", "", ""});
  host.AddLine("7");
  host.AddLine("");
  host.AddLine("8");
  host.AddLine("");
  host.AddLine("9");
  EXPECT_EQ(Run(), 0);
  std::vector<std::string> expected(40);
  expected[0] = "Eka";
  EXPECT_EQ(File(1), OneLineRecord(expected));
}

TEST_F(RaceEditorTest, FailedSaveReportsAndKeepsTheFile) {
  ::chmod("HORSES1.DAT", 0444);
  const std::string before = File(1);
  DismissTitle();
  host.AddLine("2");
  AddRaceReplies({"Eka", "", "", "", "", "", "", ""});
  host.AddLine("8");
  host.AddLine("");
  // The stop ends the program, so no "9" is queued; this key ends the wait after the report.
  host.Add(keys::Char('x'));
  EXPECT_EQ(Run(), 1);
  // The question stood on row 3 and the reply ended it; the report follows.
  EXPECT_THAT(
      host.last().Row(5),
      ::testing::StartsWith("Path/File access error in module RAVINELO"));
  EXPECT_EQ(host.last().Row(7), "Hit any key to return to system");
  EXPECT_EQ(File(1), before);
}

}  // namespace
}  // namespace ravinelo::testing

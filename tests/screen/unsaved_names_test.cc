// Names typed and not saved when a save fails or a signal ends the run: the
// report and the exit stay as they are, and the names are first written as
// name files into a new private folder under $XDG_STATE_HOME, which the
// shell line names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "app/editor.h"
#include "support/program_fixture.h"

namespace ravinelo::testing {
namespace {

namespace fs = std::filesystem;

class UnsavedNamesTest : public ProgramTest {
 protected:
  fs::path Home() const { return dir.state() / "ravinelo" / "unsaved"; }

  // The folders of unsaved names, in name order.
  std::vector<fs::path> Folders() const {
    std::set<fs::path> folders;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Home(), ignored)) {
      folders.insert(entry.path());
    }
    return {folders.begin(), folders.end()};
  }

  static std::string Line(const fs::path& folder) {
    return "the names not saved are kept in " + folder.string() +
           ": 'ravinelo " + folder.string() +
           "' goes on with them, or copy its name files back";
  }

  // Checks that `folder` is private and holds `names` as the three name
  // files a save writes.
  static void ExpectKept(const fs::path& folder,
                         const std::array<std::vector<std::string>, 3>& names) {
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    std::set<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
      entries.insert(entry.path().filename().string());
    }
    EXPECT_EQ(entries, (std::set<std::string>{"HORSES1.DAT", "HORSES2.DAT",
                                              "HORSES3.DAT"}));
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(ReadBytes(folder / ("HORSES" + std::to_string(a + 1) + ".DAT")),
                OneLineRecord(names[a]))
          << a + 1;
    }
  }

  // Back to the start of a case: the name files as SetUp writes them, no
  // folder of unsaved names, a new script.
  void Reset() {
    std::error_code ignored;
    fs::remove_all(dir.state(), ignored);
    for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"}) {
      ::chmod(name, 0644);
    }
    ProgramTest::SetUp();
    host = ScriptedHost();
    outcome = RunOutcome();
  }

  // Renames horse 1 of race 1 of the current alternative.
  void RenameFirstHorse(std::string_view name) {
    host.AddLine("2");
    host.AddLine(name);
    for (int horse = 2; horse <= 8; ++horse) host.AddLine("");
  }
};

TEST_F(UnsavedNamesTest, FailedSaveKeepsTheTypedNames) {
  struct Case {
    const char* what;
    const char* read_only;  // the name file the save cannot write
    const char* scope;      // the reply to the save's question
  };
  const Case cases[] = {
      {"this alternative, its file read-only", "HORSES1.DAT", ""},
      {"all three, the second file read-only", "HORSES2.DAT", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    ::chmod(c.read_only, 0444);
    DismissTitle();
    RenameFirstHorse("Eka");
    host.AddLine("1");  // Vermo
    RenameFirstHorse("Toka");
    host.AddLine("1");
    host.AddLine("1");  // Junttila again
    host.AddLine("8");
    host.AddLine(c.scope);
    host.Add(keys::Char('x'));
    EXPECT_EQ(Run(), 1);
    // The report and its key wait as ever.
    EXPECT_THAT(
        host.last().Row(5),
        ::testing::StartsWith("Path/File access error in module RAVINELO"));
    EXPECT_EQ(host.last().Row(7), "Hit any key to return to system");
    EXPECT_EQ(outcome.failure,
              std::string(c.read_only) + ": Permission denied");
    std::array<std::vector<std::string>, 3> typed = initial_names;
    typed[0][0] = "Eka";
    typed[1][0] = "Toka";
    const std::vector<fs::path> folders = Folders();
    ASSERT_EQ(folders.size(), 1u);
    ExpectKept(folders[0], typed);
    EXPECT_EQ(outcome.unsaved_names, Line(folders[0]));
  }
}

// A second failure gets a folder of its own: nothing there is written over.
TEST_F(UnsavedNamesTest, EachFailureKeepsAFolderOfItsOwn) {
  ::chmod("HORSES1.DAT", 0444);
  std::array<std::vector<std::string>, 3> typed[2];
  for (int run = 0; run < 2; ++run) {
    const std::string name = "Nimi " + std::to_string(run);
    ScriptedHost script;
    script.Add(keys::Char(' '));
    for (const std::string& line :
         {std::string("2"), name, std::string(), std::string(), std::string(),
          std::string(), std::string(), std::string(), std::string(),
          std::string("8"), std::string()}) {
      script.AddLine(line);
    }
    script.Add(keys::Char('x'));
    Pc run_pc;
    EXPECT_EQ(RunRavinelo(run_pc, script).exit_status, 1);
    typed[run] = initial_names;
    typed[run][0][0] = name;
  }
  const std::vector<fs::path> folders = Folders();
  ASSERT_EQ(folders.size(), 2u);
  // Both were made within a second or two, so the later one's name has a
  // number after the time, or a later time: either way it sorts after.
  ExpectKept(folders[0], typed[0]);
  ExpectKept(folders[1], typed[1]);
}

// A hang-up at a wait ends the run at once with 129; typed names are kept
// first. Without typed names, and at the normal end, nothing is kept.
TEST_F(UnsavedNamesTest, EndBySignalKeepsTypedNamesOnly) {
  struct Case {
    const char* what;
    bool rename;
    bool signal;  // else choice 9 when the script has run out
    bool kept;
  };
  const Case cases[] = {
      {"hang-up after a rename", true, true, true},
      {"hang-up with nothing typed", false, true, false},
      {"choice 9 after a rename", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    DismissTitle();
    if (c.rename) RenameFirstHorse("Eka");
    if (!c.signal) host.AddLine("9");
    host.set_on_wait([this](const Pc&) {
      if (host.keys_left() == 0) throw SignalStop{SIGHUP};
    });
    EXPECT_EQ(Run(), c.signal ? 129 : 0);
    const std::vector<fs::path> folders = Folders();
    ASSERT_EQ(folders.size(), c.kept ? 1u : 0u);
    if (c.kept) {
      std::array<std::vector<std::string>, 3> typed = initial_names;
      typed[0][0] = "Eka";
      ExpectKept(folders[0], typed);
      EXPECT_EQ(outcome.unsaved_names, Line(folders[0]));
    } else {
      EXPECT_EQ(outcome.unsaved_names, "");
    }
  }
}

// A hang-up at the key wait of a report that was no save's (a restore whose
// file has gone) ends the run with 129: the names typed are kept too.
TEST_F(UnsavedNamesTest, HangUpAtAReportsKeyWaitKeepsTypedNames) {
  DismissTitle();
  RenameFirstHorse("Eka");
  host.AddLine("7");
  host.AddLine("");
  host.set_on_wait([this](const Pc&) {
    if (host.keys_left() == 3) fs::remove("HORSES1.DAT");
    if (host.keys_left() == 0) throw SignalStop{SIGHUP};
  });
  EXPECT_EQ(Run(), 129);
  EXPECT_EQ(outcome.failure, "HORSES1.DAT: No such file or directory");
  std::array<std::vector<std::string>, 3> typed = initial_names;
  typed[0][0] = "Eka";
  const std::vector<fs::path> folders = Folders();
  ASSERT_EQ(folders.size(), 1u);
  ExpectKept(folders[0], typed);
}

}  // namespace
}  // namespace ravinelo::testing

// The name files through the real program on a real terminal (tmux, 80 x
// 25): an edit saved with 8 and A reaches the disk byte for byte, two
// programs in one folder keep each other's edits, and a malformed or missing
// name file stops the program with its report, at the same address in every
// run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kDeadline{8000};

class NameFilesE2eTest : public ::testing::Test {
 protected:
  // The shipped samples and title picture, with `skip` left out.
  void CopySamples(std::string_view skip = {}) {
    for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                             "ravinelo.pal", "ravinelo.kuv"}) {
      if (name != skip) tmux_.CopyDataFile(name);
    }
  }

  // Starts the program and, once the title picture shows, dismisses it
  // with a key.
  void StartPastTitle() {
    tmux_.Start();
    ASSERT_TRUE(tmux_.WaitForChange(std::vector<std::string>(25), kDeadline))
        << tmux_.Capture();
    tmux_.SendText(" ");
  }

  void Answer(std::string_view utf8) {
    tmux_.SendText(utf8);
    tmux_.SendKeys({"Enter"});
  }

  std::string Sample(std::string_view name) {
    return RunCommand({"cat", DataFile(name).string()}).output;
  }

  TmuxSession tmux_;
};

TEST_F(NameFilesE2eTest, EditSavedWithEightAndAReachesAllThreeFiles) {
  CopySamples();
  StartPastTitle();
  ASSERT_TRUE(tmux_.WaitForText("Poistu", kDeadline)) << tmux_.Capture();

  // Race 2, horse 3 of alternative 1 gets a new name; the others keep theirs.
  Answer("3");
  ASSERT_TRUE(tmux_.WaitForText("1. hevonen", kDeadline)) << tmux_.Capture();
  Answer("");
  Answer("");
  ASSERT_TRUE(tmux_.WaitForText("3. hevonen", kDeadline)) << tmux_.Capture();
  Answer("Sähäkkä Sälli");
  for (int horse = 4; horse <= 8; ++horse) Answer("");
  ASSERT_TRUE(tmux_.WaitForText("Poistu", kDeadline)) << tmux_.Capture();

  Answer("8");
  ASSERT_TRUE(tmux_.WaitForText("Tallenna k[A]ikki", kDeadline))
      << tmux_.Capture();
  Answer("A");
  ASSERT_TRUE(tmux_.WaitForText("Poistu", kDeadline)) << tmux_.Capture();
  Answer("9");
  ASSERT_EQ(tmux_.WaitForExit(kDeadline), 0) << tmux_.Capture();

  // Slot 10 of alternative 1 held "Hurja Hessu".
  std::string expected = Sample("HORSES1.DAT");
  const std::string old_field = "\"Hurja Hessu\"";
  const auto at = expected.find(old_field);
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, old_field.size(), "\"S\x84h\x84kk\x84 S\x84lli\"");
  EXPECT_EQ(tmux_.ReadFile("HORSES1.DAT"), expected);
  EXPECT_EQ(tmux_.ReadFile("HORSES2.DAT"), Sample("HORSES2.DAT"));
  EXPECT_EQ(tmux_.ReadFile("HORSES3.DAT"), Sample("HORSES3.DAT"));
}

TEST_F(NameFilesE2eTest, ThirtyNineFieldsStopWithTheReport) {
  CopySamples();
  std::string record = Sample("HORSES1.DAT");
  // Drop the last field and its comma: 39 fields.
  record.erase(record.rfind(",\""));
  tmux_.WriteFile("HORSES1.DAT", record + "\r\n");
  StartPastTitle();
  ASSERT_TRUE(tmux_.WaitForText("Hit any key to return to system", kDeadline))
      << tmux_.Capture();
  EXPECT_TRUE(std::regex_search(
      tmux_.Capture(),
      std::regex("Input past end of file in module RAVINELO at address "
                 "[0-9A-F]{4}:[0-9A-F]{4}")))
      << tmux_.Capture();
  tmux_.SendText("x");
  EXPECT_EQ(tmux_.WaitForExit(kDeadline), 1);
  // Nothing was written.
  EXPECT_EQ(tmux_.ReadFile("HORSES1.DAT"), record + "\r\n");
}

TEST_F(NameFilesE2eTest, MissingFirstFileReportsOnRowTwo) {
  CopySamples("HORSES1.DAT");
  StartPastTitle();
  ASSERT_TRUE(tmux_.WaitForRow(4, "Hit any key to return to system", kDeadline))
      << tmux_.Capture();
  EXPECT_TRUE(std::regex_match(
      tmux_.Row(2), std::regex("File not found in module RAVINELO at address "
                               "[0-9A-F]{4}:[0-9A-F]{4}")))
      << tmux_.Capture();
  EXPECT_EQ(tmux_.Row(1), "");
  EXPECT_EQ(tmux_.Row(3), "");
  tmux_.SendText("x");
  EXPECT_EQ(tmux_.WaitForExit(kDeadline), 1);
  EXPECT_FALSE(tmux_.ReadFile("HORSES1.DAT").has_value());
}

// Each run of the same build reports a failure at the same address: two
// runs of the program, each with its report sent to a file.
TEST(FailureLocationE2eTest, FailureLocationIsTheSameInEveryRun) {
  std::string reports[2];
  for (std::string& report : reports) {
    TmuxSession tmux;
    for (const char* name :
         {"HORSES2.DAT", "HORSES3.DAT", "ravinelo.pal", "ravinelo.kuv"}) {
      tmux.CopyDataFile(name);
    }
    TmuxSession::Options options;
    options.stdout_file = "report.txt";
    tmux.Start(options);
    ASSERT_TRUE(tmux.WaitForChange(std::vector<std::string>(25), kDeadline))
        << tmux.Capture();
    tmux.SendText(" ");
    ASSERT_EQ(tmux.WaitForExit(kDeadline), 1) << tmux.Capture();
    report = tmux.ReadFile("report.txt").value_or("");
  }
  EXPECT_TRUE(std::regex_match(
      reports[0], std::regex("\r\nFile not found in module RAVINELO at "
                             "address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << reports[0];
  EXPECT_EQ(reports[0], reports[1]);
}

// Names typed and not saved when the save fails (a read-only name file) or
// a termination ends the program: the report and the exit status as ever,
// and the shell names the private folder that holds them, which the program
// opens like any other.
TEST_F(NameFilesE2eTest, NamesNotSavedAreKeptAndNamedInTheShell) {
  struct Case {
    const char* what;
    bool terminate;  // else the save fails
    int status;
  };
  const Case cases[] = {{"failed save", false, 1}, {"SIGTERM", true, 143}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxSession tmux;
    for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                             "ravinelo.pal", "ravinelo.kuv"}) {
      tmux.CopyDataFile(name);
    }
    ::chmod((tmux.work_dir() / "HORSES1.DAT").c_str(), 0444);
    tmux.Start();
    ASSERT_TRUE(tmux.WaitForChange(std::vector<std::string>(25), kDeadline))
        << tmux.Capture();
    tmux.SendText(" ");
    ASSERT_TRUE(tmux.WaitForText("Poistu", kDeadline)) << tmux.Capture();
    for (std::string_view reply : {"2", "Uusi nimi"}) {
      tmux.SendText(reply);
      tmux.SendKeys({"Enter"});
    }
    for (int horse = 2; horse <= 8; ++horse) {
      ASSERT_TRUE(
          tmux.WaitForText(std::to_string(horse) + ". hevonen", kDeadline))
          << tmux.Capture();
      tmux.SendKeys({"Enter"});
    }
    ASSERT_TRUE(tmux.WaitForText("Poistu", kDeadline)) << tmux.Capture();
    if (c.terminate) {
      tmux.Signal(SIGTERM);
    } else {
      tmux.SendText("8");
      tmux.SendKeys({"Enter"});
      ASSERT_TRUE(tmux.WaitForText("Tallenna", kDeadline)) << tmux.Capture();
      tmux.SendKeys({"Enter"});
      ASSERT_TRUE(tmux.WaitForText("Hit any key", kDeadline)) << tmux.Capture();
      tmux.SendText("x");
    }
    ASSERT_EQ(tmux.WaitForExit(kDeadline), c.status) << tmux.Capture();
    const std::filesystem::path home = tmux.state_dir() / "ravinelo/unsaved";
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(home)) {
      folders.push_back(entry.path());
    }
    ASSERT_EQ(folders.size(), 1u);
    const std::string kept =
        RunCommand({"cat", (folders[0] / "HORSES1.DAT").string()}).output;
    EXPECT_TRUE(kept.starts_with("\"Uusi nimi\",")) << kept;
    std::string shell = tmux.Capture();
    std::erase(shell, '\n');
    EXPECT_NE(
        shell.find("ravinelo: the names not saved are kept in " +
                   folders[0].string() + ": 'ravinelo " + folders[0].string() +
                   "' goes on with them, or copy its name files back"),
        std::string::npos)
        << tmux.Capture();
    // The folder is one the program works in.
    const CommandResult exported =
        RunCommand({RavineloBinary(), "--export", folders[0].string()});
    EXPECT_EQ(exported.status, 0) << exported.output;
    EXPECT_NE(exported.output.find("1,Junttila,1,1,\"Uusi nimi\""),
              std::string::npos);
  }
}

// Two programs in one folder, each renaming a different horse of the same
// alternative and saving it, in either order: the later save merges the
// earlier one's names, and where both renamed the same horse keeps the
// earlier one's file beside its own and says so in the shell at the end.
class TwoProgramsE2eTest : public ::testing::TestWithParam<bool> {
 protected:
  static void StartAtMenu(TmuxSession& tmux,
                          const TmuxSession::Options& options) {
    tmux.Start(options);
    ASSERT_TRUE(tmux.WaitForChange(std::vector<std::string>(25), kDeadline))
        << tmux.Capture();
    tmux.SendText(" ");
    ASSERT_TRUE(tmux.WaitForText("Poistu", kDeadline)) << tmux.Capture();
  }

  static void Answer(TmuxSession& tmux, std::string_view utf8) {
    tmux.SendText(utf8);
    tmux.SendKeys({"Enter"});
  }

  // Renames horse `horse` of race 1 and saves this alternative.
  static void RenameAndSave(TmuxSession& tmux, int horse,
                            std::string_view name) {
    Answer(tmux, "2");
    ASSERT_TRUE(tmux.WaitForText("1. hevonen", kDeadline)) << tmux.Capture();
    for (int h = 1; h <= 8; ++h) {
      ASSERT_TRUE(tmux.WaitForText(std::to_string(h) + ". hevonen", kDeadline))
          << tmux.Capture();
      Answer(tmux, h == horse ? name : "");
    }
    ASSERT_TRUE(tmux.WaitForText("Poistu", kDeadline)) << tmux.Capture();
    Answer(tmux, "8");
    ASSERT_TRUE(tmux.WaitForText("Tallenna k[A]ikki", kDeadline))
        << tmux.Capture();
    Answer(tmux, "V");
    ASSERT_TRUE(tmux.WaitForText("Poistu", kDeadline)) << tmux.Capture();
  }

  // The pane's rows run together, so that a line wrapped at the edge reads
  // whole.
  static std::string Unwrapped(const TmuxSession& tmux) {
    std::string text = tmux.Capture();
    std::erase(text, '\n');
    return text;
  }
};

TEST_P(TwoProgramsE2eTest, EditsAreMergedAndAKeptVersionIsNamed) {
  TmuxSession first;
  TmuxSession second;
  for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                           "ravinelo.pal", "ravinelo.kuv"}) {
    first.CopyDataFile(name);
  }
  StartAtMenu(first, {});
  TmuxSession::Options in_first_folder;
  in_first_folder.program =
      RavineloBinary() + " '" + first.work_dir().string() + "'";
  StartAtMenu(second, in_first_folder);

  TmuxSession& earlier = GetParam() ? first : second;
  TmuxSession& later = GetParam() ? second : first;
  // Different horses: the later save merges the earlier one's rename.
  RenameAndSave(earlier, 1, "Aikainen");
  RenameAndSave(later, 2, "Myohainen");
  const std::string merged = first.ReadFile("HORSES1.DAT").value_or("");
  EXPECT_TRUE(merged.starts_with("\"Aikainen\",\"Myohainen\",")) << merged;
  EXPECT_FALSE(first.ReadFile("HORSES1.DAT.other").has_value());
  // The same horse: the later save's name wins, the earlier one's version
  // is kept beside the file.
  RenameAndSave(earlier, 3, "Eka");
  RenameAndSave(later, 3, "Toka");
  for (TmuxSession* tmux : {&first, &second}) {
    Answer(*tmux, "9");
    ASSERT_EQ(tmux->WaitForExit(kDeadline), 0) << tmux->Capture();
  }

  const std::string saved = first.ReadFile("HORSES1.DAT").value_or("");
  const std::string kept = first.ReadFile("HORSES1.DAT.other").value_or("");
  EXPECT_TRUE(saved.starts_with("\"Aikainen\",\"Myohainen\",\"Toka\","))
      << saved;
  EXPECT_TRUE(kept.starts_with("\"Aikainen\",\"Myohainen\",\"Eka\",")) << kept;
  EXPECT_EQ(saved.substr(saved.find("\"Toka\"") + 6),
            kept.substr(kept.find("\"Eka\"") + 5));
  EXPECT_NE(Unwrapped(later).find(
                "ravinelo: HORSES1.DAT had been changed by another program "
                "since it was read; its version is kept in HORSES1.DAT.other"),
            std::string::npos)
      << later.Capture();
  EXPECT_EQ(Unwrapped(earlier).find("another program"), std::string::npos)
      << earlier.Capture();
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoProgramsE2eTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "FirstStartedSavesFirst"
                                             : "SecondStartedSavesFirst";
                         });

}  // namespace
}  // namespace ravinelo::testing

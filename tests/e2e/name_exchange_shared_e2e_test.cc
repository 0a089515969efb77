// An import beside other programs on the same name files: a lock that
// another program holds briefly or for good, and the editor running on the
// folder while an import changes a file under it, whose save merges.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/lock_holder.h"
#include "tests/support/name_records.h"
#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr milliseconds kDeadline{8000};

// The shell command `script` in `dir`, without a terminal; its exit status,
// standard output and standard error together.
CommandResult Shell(const fs::path& dir, const std::string& script) {
  return RunCommand({"env", "-i", "PATH=/usr/bin:/bin", "R=" + RavineloBinary(),
                     "sh", "-c",
                     "cd '" + dir.string() + "' && " + script + " </dev/null"});
}

// A lock held briefly is no failure: the import tries again for 2 seconds,
// then stops with 70 "Permission denied" and writes nothing.
TEST(NameExchangeSharedE2eTest, LockHeldByAnotherProgram) {
  struct Case {
    const char* name;
    milliseconds held;  // until the other program ends
    int status;
    std::string output;
  };
  const Case cases[] = {
      {"released after 0.5 s", milliseconds(500), 0,
       "HORSES1.DAT: 1 name changed\n"},
      {"held all along", milliseconds(3000), 1,
       "ravinelo: HORSES1.DAT: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession files;  // only its working folder
    for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"}) {
      files.CopyDataFile(name);
    }
    files.WriteFile("new.csv", "alternative,race,horse,name\n1,1,1,Uusi\n");
    const std::string before = *files.ReadFile("HORSES1.DAT");
    LockHolder other(files.work_dir() / "HORSES1.DAT");
    ASSERT_TRUE(other.locked());
    const auto start = Clock::now();
    std::thread release([&other, &c] {
      std::this_thread::sleep_for(c.held);
      other.Release();
    });
    const CommandResult result =
        Shell(files.work_dir(), "\"$R\" --import=new.csv .");
    const auto took = Clock::now() - start;
    release.join();
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, c.output);
    const std::string after = *files.ReadFile("HORSES1.DAT");
    if (c.status == 0) {
      EXPECT_EQ(after.rfind("\"Uusi\",\"Pikku Myrsky\",", 0), 0u) << after;
      EXPECT_GE(took, c.held);
      EXPECT_LT(took, c.held + milliseconds(1000));
    } else {
      EXPECT_EQ(after, before);
      EXPECT_GE(took, milliseconds(2000));
      EXPECT_LT(took, milliseconds(3500));
    }
  }
}

TEST(NameExchangeSharedE2eTest, ImportWhileTheEditorHasTheFileOpen) {
  TmuxSession tmux;
  for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                           "ravinelo.pal", "ravinelo.kuv"}) {
    tmux.CopyDataFile(name);
  }
  tmux.Start();
  ASSERT_TRUE(tmux.WaitForChange(std::vector<std::string>(25), kDeadline))
      << tmux.Capture();
  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForText("Poistu", kDeadline)) << tmux.Capture();

  // The editor has read the files; an import renames horse 2 of race 1.
  tmux.WriteFile("new.csv", "alternative,race,horse,name\n1,1,2,Tuonti\n");
  const CommandResult imported =
      Shell(tmux.work_dir(), "\"$R\" --import=new.csv .");
  ASSERT_EQ(imported.status, 0) << imported.output;
  const std::string imported_file = *tmux.ReadFile("HORSES1.DAT");
  ASSERT_NE(imported_file.find("\"Tuonti\""), std::string::npos);

  // The editor renames horse 1 of race 1 and saves the alternative.
  tmux.SendText("2");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("1. hevonen", kDeadline)) << tmux.Capture();
  tmux.SendText("Muokattu");
  for (int horse = 1; horse <= 8; ++horse) tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Poistu", kDeadline)) << tmux.Capture();
  tmux.SendText("8");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Tallenna", kDeadline)) << tmux.Capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Poistu", kDeadline)) << tmux.Capture();
  tmux.SendText("9");
  tmux.SendKeys({"Enter"});
  ASSERT_EQ(tmux.WaitForExit(kDeadline), 0);

  // The editor's save merges: its own rename of horse 1 goes into the file
  // as the import left it, whose horse 2 stays the import's. Nobody renamed
  // the same horse, so no other version needs keeping.
  const std::string saved = *tmux.ReadFile("HORSES1.DAT");
  EXPECT_EQ(saved.rfind("\"Muokattu\",\"Tuonti\",", 0), 0u) << saved;
  EXPECT_EQ(saved.substr(saved.find("\"Tuonti\"") + 8),
            imported_file.substr(imported_file.find("\"Tuonti\"") + 8));
  EXPECT_FALSE(tmux.ReadFile("HORSES1.DAT.other").has_value());
  EXPECT_EQ(tmux.Capture().find("another program"), std::string::npos)
      << tmux.Capture();
}

}  // namespace
}  // namespace ravinelo::testing

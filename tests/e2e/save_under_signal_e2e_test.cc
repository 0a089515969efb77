// SIGTERM and SIGHUP while a save of all three name files is under way (each
// fsync made slow by a preload library): the save is finished, every file
// written whole, and the program then ends with 128 + signal, the terminal
// as it was found.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/name_records.h"
#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

using std::chrono::milliseconds;

constexpr char kMenuEnd[] = "9. Poistu.";
constexpr const char* kNameFiles[] = {"HORSES1.DAT", "HORSES2.DAT",
                                      "HORSES3.DAT"};
// The record with a space after each closing quote, which reads as the
// same names but is not what a save writes: a file still in this form was
// not saved.
std::string SpacedRecord(const std::vector<std::string>& names) {
  std::string record;
  for (const std::string& name : names) {
    record += (record.empty() ? "\"" : ",\"") + name + "\" ";
  }
  return record + "\r\n";
}

class SaveUnderSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(SaveUnderSignalTest, AllThreeFilesAreWrittenBeforeTheEnd) {
#ifndef RAVINELO_SLOW_SYNC_LIBRARY
  GTEST_SKIP() << "no slow-fsync preload library in this build";
#else
  const int signal_number = GetParam();
  TmuxSession tmux;
  for (const char* name : {"ravinelo.pal", "ravinelo.kuv"}) {
    tmux.CopyDataFile(name);
  }
  const std::string prefixes[] = {"Junttila", "Vermo", "Monaco"};
  for (int k = 0; k < 3; ++k) {
    tmux.WriteFile(kNameFiles[k], SpacedRecord(NumberedNames(prefixes[k])));
  }
  TmuxSession::Options options;
  options.environment = {
      {"LD_PRELOAD", RAVINELO_SLOW_SYNC_LIBRARY},
      {"RAVINELO_SLOW_SYNC_MS", "300"},
      {"RAVINELO_SLOW_SYNC_MARK", (tmux.work_dir() / "syncing").string()}};
  tmux.Start(options);
  ASSERT_TRUE(tmux.WaitForChange(std::vector<std::string>(25)))
      << tmux.Capture();
  tmux.SendText(" ");
  ASSERT_TRUE(tmux.WaitForText(kMenuEnd)) << tmux.Capture();
  tmux.SendText("8");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Tallenna k[A]ikki")) << tmux.Capture();
  tmux.SendText("A");
  tmux.SendKeys({"Enter"});
  // The first file's fsync has begun: the save takes more than a second
  // from here.
  ASSERT_TRUE(tmux.WaitForFile("syncing")) << tmux.Capture();
  tmux.Signal(signal_number);

  EXPECT_EQ(tmux.WaitForExit(milliseconds(10000)), 128 + signal_number);
  EXPECT_TRUE(tmux.TerminalStateAfterExit().IsAsFound());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(tmux.ReadFile(kNameFiles[k]),
              OneLineRecord(NumberedNames(prefixes[k])))
        << kNameFiles[k];
  }
#endif
}

INSTANTIATE_TEST_SUITE_P(Signals, SaveUnderSignalTest,
                         ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace ravinelo::testing

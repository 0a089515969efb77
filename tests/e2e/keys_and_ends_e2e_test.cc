// The real program in tmux: keys the PC keyboard has no event for, escape
// sequences the terminal's entry does not name, Ctrl+C at the title, pasted
// text, and every way the process can end or fail to start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/lock_holder.h"
#include "tests/support/tmux_session.h"
#include "title/title_sequence.h"

namespace ravinelo::testing {
namespace {

constexpr char kMenuEnd[] = "9. Poistu.";
constexpr char kKeyWait[] = "Hit any key to return to system";

// Starts `tmux` with the shipped files in its directory, all but `missing`,
// and waits for the title picture to show.
void StartAtTheTitle(TmuxSession& tmux, TmuxSession::Options options = {},
                     std::string_view missing = {}) {
  for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                           "ravinelo.pal", "ravinelo.kuv"}) {
    if (name != missing) tmux.CopyDataFile(name);
  }
  tmux.Start(options);
  const std::vector<std::string> blank(tmux.CaptureRows().size(), "");
  ASSERT_TRUE(tmux.WaitForChange(blank)) << tmux.Capture();
}

// As StartAtTheTitle, then dismisses the title picture.
void StartPastTheTitle(TmuxSession& tmux, TmuxSession::Options options = {},
                       std::string_view missing = {}) {
  StartAtTheTitle(tmux, options, missing);
  tmux.SendText(" ");
}

class KeysAndEndsTest : public ::testing::Test {
 protected:
  // The menu, a reply "12" under way.
  void StartAtReply(TmuxSession::Options options = {}) {
    StartPastTheTitle(tmux_, options);
    ASSERT_TRUE(tmux_.WaitForText(kMenuEnd)) << tmux_.Capture();
    tmux_.SendText("12");
    ASSERT_TRUE(tmux_.WaitForRow(24, "? 12")) << tmux_.Capture();
  }
  std::string Cursor() const { return tmux_.Format("#{cursor_y},#{cursor_x}"); }

  TmuxSession tmux_;
};

// A key the tests send: the bytes a terminal sends for it, or (when there
// are none) the name of a tmux key.
struct SentKey {
  const char* label;  // the test's name
  std::string bytes;
  const char* tmux_key = nullptr;

  void SendTo(const TmuxSession& tmux) const {
    if (tmux_key != nullptr) {
      tmux.SendKeys({tmux_key});
    } else {
      tmux.SendBytes(bytes);
    }
  }
};

std::string LabelOf(const ::testing::TestParamInfo<SentKey>& info) {
  return info.param.label;
}

// Keys without a meaning in a reply ring the bell and change nothing: the
// cursor stays and the next character is typed after the reply.
class UnlistedReplyKeyTest : public KeysAndEndsTest,
                             public ::testing::WithParamInterface<SentKey> {};

TEST_P(UnlistedReplyKeyTest, RingsTheBellAndKeepsTheReply) {
  StartAtReply();
  const std::string cursor = Cursor();
  tmux_.RecordOutput();
  GetParam().SendTo(tmux_);
  ASSERT_TRUE(tmux_.WaitForOutput("\a")) << tmux_.RecordedOutput();
  EXPECT_EQ(tmux_.Row(24), "? 12");
  EXPECT_EQ(Cursor(), cursor);
  tmux_.SendText("3");
  EXPECT_TRUE(tmux_.WaitForRow(24, "? 123")) << tmux_.Capture();
  const std::string output = tmux_.RecordedOutput();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, UnlistedReplyKeyTest,
    ::testing::Values(SentKey{"CtrlUp", "", "C-Up"},
                      SentKey{"UnknownEscapeSequence", "\x1b[99~"},
                      SentKey{"AltEnter", "\x1b\r"},
                      SentKey{"AltBackspace", "\x1b\x7f"},
                      SentKey{"CharacterCodePage437Lacks", "中"}),
    LabelOf);

// Under TERM=screen-256color the entry names no Ctrl+Left; tmux sends its
// xterm form all the same.
TEST_F(KeysAndEndsTest, CtrlLeftAndCtrlEndUnderScreen) {
  TmuxSession::Options options;
  options.term = "screen-256color";
  StartPastTheTitle(tmux_, options);
  ASSERT_TRUE(tmux_.WaitForText(kMenuEnd)) << tmux_.Capture();
  tmux_.SendText("ab cd");
  tmux_.SendKeys({"C-Left"});
  tmux_.SendText("X");
  ASSERT_TRUE(tmux_.WaitForRow(24, "? ab Xd")) << tmux_.Capture();
  tmux_.SendKeys({"C-Left", "C-End"});
  EXPECT_TRUE(tmux_.WaitForRow(24, "? ab")) << tmux_.Capture();
}

// Any key ends the "Hit any key" wait, keys without an event included.
class KeyWaitKeyTest : public KeysAndEndsTest,
                       public ::testing::WithParamInterface<SentKey> {};

TEST_P(KeyWaitKeyTest, EndsTheKeyWait) {
  StartPastTheTitle(tmux_, {}, "HORSES1.DAT");
  ASSERT_TRUE(tmux_.WaitForText(kKeyWait)) << tmux_.Capture();
  GetParam().SendTo(tmux_);
  EXPECT_EQ(tmux_.WaitForExit(), 1);
  EXPECT_TRUE(tmux_.TerminalStateAfterExit().IsAsFound());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyWaitKeyTest,
                         ::testing::Values(SentKey{"CtrlUp", "", "C-Up"},
                                           SentKey{"CharacterCodePage437Lacks",
                                                   "中"},
                                           SentKey{"CtrlC", "", "C-c"}),
                         LabelOf);

// Ctrl+C at the title is the character 0x03: it ends the wait and is taken
// like any key, so the first reply starts empty.
TEST_F(KeysAndEndsTest, CtrlCEndsTheTitle) {
  StartAtTheTitle(tmux_);
  tmux_.SendKeys({"C-c"});
  ASSERT_TRUE(tmux_.WaitForText(kMenuEnd)) << tmux_.Capture();
  EXPECT_EQ(tmux_.Row(24), "?");
  tmux_.SendText("1");
  tmux_.SendKeys({"Enter"});
  EXPECT_TRUE(tmux_.WaitForRow(4, "1. Vaihtoehto: 2 = Vermo"))
      << tmux_.Capture();
}

// SIGTERM outside any wait for keys: in the middle of the fade, where the
// program draws its passes between short pauses. It ends at once, terminal
// restored: before the fade, which starts only after the key has been sent,
// could have ended.
TEST_F(KeysAndEndsTest, SigtermDuringTheFade) {
  StartAtTheTitle(tmux_);
  const auto key_sent = TmuxSession::Clock::now();
  tmux_.SendText("x");
  std::this_thread::sleep_until(key_sent + kFadeDuration * 2 / 5);
  tmux_.Signal(SIGTERM);
  EXPECT_EQ(tmux_.WaitForExit(), 128 + SIGTERM);
  const auto ended = TmuxSession::Clock::now();
  EXPECT_LT(ended - key_sent, kFadeDuration)
      << "ended "
      << std::chrono::duration_cast<std::chrono::milliseconds>(ended - key_sent)
             .count()
      << " ms after the key";
  EXPECT_TRUE(tmux_.TerminalStateAfterExit().IsAsFound());
}

// SIGTERM at the key wait of a failure report: the end at once, and the
// report still repeated in the shell, with the file and its reason.
TEST_F(KeysAndEndsTest, SigtermAtTheKeyWait) {
  StartPastTheTitle(tmux_, {}, "HORSES1.DAT");
  ASSERT_TRUE(tmux_.WaitForText(kKeyWait)) << tmux_.Capture();
  tmux_.Signal(SIGTERM);
  EXPECT_EQ(tmux_.WaitForExit(), 128 + SIGTERM);
  EXPECT_TRUE(tmux_.TerminalStateAfterExit().IsAsFound());
  EXPECT_TRUE(tmux_.WaitForText("File not found in module RAVINELO"))
      << tmux_.Capture();
  EXPECT_TRUE(
      tmux_.WaitForText("ravinelo: HORSES1.DAT: No such file or directory"))
      << tmux_.Capture();
}

// SIGTERM while a load waits for another program's lock on the name file:
// the wait is a point where the program may stop, so it ends at once, before
// the wait gives up with its report. The signal is taken by the host, the
// wait is the program's own: both see the same end.
TEST_F(KeysAndEndsTest, SigtermWhileALoadWaitsForALock) {
  TmuxSession::Options options;
  options.program = "'" + RavineloBinary() + "' 2>stderr.txt";
  options.stdout_file = "stdout.txt";
  StartPastTheTitle(tmux_, options);
  ASSERT_TRUE(tmux_.WaitForText(kMenuEnd)) << tmux_.Capture();
  tmux_.SendText("7");
  tmux_.SendKeys({"Enter"});
  ASSERT_TRUE(tmux_.WaitForText("Palauta")) << tmux_.Capture();
  const LockHolder other(tmux_.work_dir() / "HORSES1.DAT");
  ASSERT_TRUE(other.locked());
  tmux_.SendText("V");
  tmux_.SendKeys({"Enter"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto signalled = TmuxSession::Clock::now();
  tmux_.Signal(SIGTERM);
  EXPECT_EQ(tmux_.WaitForExit(), 128 + SIGTERM);
  EXPECT_LT(TmuxSession::Clock::now() - signalled,
            std::chrono::milliseconds(1500));
  EXPECT_TRUE(tmux_.TerminalStateAfterExit().IsAsFound());
  EXPECT_EQ(tmux_.ReadFile("stdout.txt"), "");
  EXPECT_EQ(tmux_.ReadFile("stderr.txt"), "");
}

// Every signal that ends a process leaves the terminal as it was found.
class EndingSignalTest : public KeysAndEndsTest,
                         public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignalTest, LeavesTheTerminalAsFound) {
  const int signal_number = GetParam();
  StartAtReply();
  tmux_.Signal(signal_number);
  EXPECT_EQ(tmux_.WaitForExit(), 128 + signal_number);
  const TerminalState state = tmux_.TerminalStateAfterExit();
  EXPECT_TRUE(state.IsAsFound()) << state.stty;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest,
                         ::testing::Values(SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                           SIGXCPU, SIGTRAP, SIGSYS, SIGVTALRM,
                                           SIGPROF, SIGPWR, SIGRTMIN + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           const char* name = sigabbrev_np(info.param);
                           return std::string(name != nullptr ? name : "RT");
                         });

// A start-up that cannot get what it needs says what in one line on
// standard error and ends with status 1, the terminal as it was.
struct StartUpCase {
  const char* label;
  int open_files = 0;  // a limit of open files, 0 for none
  const char* term = nullptr;
  const char* message = nullptr;
};

class StartUpWithoutWhatItNeedsTest
    : public KeysAndEndsTest,
      public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(StartUpWithoutWhatItNeedsTest, SaysWhatInOneLine) {
  const StartUpCase& c = GetParam();
  TmuxSession::Options options;
  if (c.open_files != 0) {
    options.program = "sh -c 'ulimit -n " + std::to_string(c.open_files) +
                      "; exec " + RavineloBinary() + "'";
  }
  if (c.term != nullptr) options.environment["TERM"] = c.term;
  tmux_.Start(options);
  EXPECT_EQ(tmux_.WaitForExit(), 1);
  EXPECT_TRUE(tmux_.WaitForText(c.message)) << tmux_.Capture();
  std::size_t lines = 0;
  for (const std::string& row : tmux_.CaptureRows()) lines += !row.empty();
  EXPECT_EQ(lines, 1u) << tmux_.Capture();
  EXPECT_TRUE(tmux_.TerminalStateAfterExit().IsAsFound());
}

INSTANTIATE_TEST_SUITE_P(
    StartUps, StartUpWithoutWhatItNeedsTest,
    ::testing::Values(
        StartUpCase{"SixOpenFiles", 6, nullptr, "Too many open files"},
        StartUpCase{"FiveOpenFiles", 5, nullptr, "Too many open files"},
        StartUpCase{"FourOpenFiles", 4, nullptr, "Too many open files"},
        StartUpCase{"TermDumb", 0, "dumb",
                    "TERM=dumb cannot place the cursor"}),
    [](const ::testing::TestParamInfo<StartUpCase>& info) {
      return std::string(info.param.label);
    });

// A terminal smaller than the notice itself still shows the size it needs.
TEST_F(KeysAndEndsTest, TinyTerminalShowsTheSizeItNeeds) {
  StartAtReply();
  tmux_.Resize(20, 5);
  ASSERT_TRUE(tmux_.WaitForRow(2, "terminal 80 x 25")) << tmux_.Capture();
  EXPECT_EQ(tmux_.Row(1), "Please make the");
  tmux_.Resize(10, 2);
  ASSERT_TRUE(tmux_.WaitForRow(1, "80x25?")) << tmux_.Capture();
  tmux_.Resize(80, 25);
  EXPECT_TRUE(tmux_.WaitForRow(24, "? 12")) << tmux_.Capture();
}

// Peak resident memory of a running process, in kB.
long PeakKilobytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// 10 MB pasted into a reply: it keeps 255 bytes, the program answers the
// Enter that follows, and its memory stays small.
TEST_F(KeysAndEndsTest, TenMegabytePasteStaysSmall) {
  StartAtReply();
  std::string letters(10 << 20, 'x');
  tmux_.WriteFile("paste", letters);
  ASSERT_EQ(tmux_
                .Tmux({"load-buffer", "-b", "p",
                       (tmux_.work_dir() / "paste").string()})
                .status,
            0);
  tmux_.Tmux({"paste-buffer", "-b", "p", "-t", "e2e"});
  tmux_.SendKeys({"Enter"});
  ASSERT_TRUE(tmux_.WaitForText("Redo from start", std::chrono::seconds(60)))
      << tmux_.Capture();
  const long peak = PeakKilobytes(tmux_.ProgramPid());
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 32 * 1024);
  // The reply held the 253 letters that fit after "? 12" ... up to 255.
  EXPECT_NE(tmux_.Capture().find("? 12xxx"), std::string::npos);
}

}  // namespace
}  // namespace ravinelo::testing

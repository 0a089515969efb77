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

// Keys without a meaning in a reply ring the bell and change nothing: the
// cursor stays and the next character is typed after the reply.
TEST_F(KeysAndEndsTest, UnlistedKeysInAReplyRingTheBellAndKeepIt) {
  StartAtReply();
  const std::string cursor = Cursor();
  const struct {
    const char* name;
    std::string bytes;  // as the terminal sends them; empty: the tmux key
    const char* key;
  } kCases[] = {
      {"Ctrl+Up", "", "C-Up"},
      {"ESC [ 9 9 ~", "\x1b[99~", nullptr},
      {"Alt+Enter", "\x1b\r", nullptr},
      {"Alt+Backspace", "\x1b\x7f", nullptr},
      {"a character code page 437 lacks", "中", nullptr},
  };
  tmux_.RecordOutput();
  const auto bells = [&] {
    const std::string output = tmux_.RecordedOutput();
    return std::count(output.begin(), output.end(), '\a');
  };
  for (const auto& c : kCases) {
    const auto before = bells();
    if (c.key != nullptr) {
      tmux_.SendKeys({c.key});
    } else {
      tmux_.SendBytes(c.bytes);
    }
    const auto deadline = TmuxSession::Clock::now() + std::chrono::seconds(5);
    while (bells() == before && TmuxSession::Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(bells(), before + 1) << c.name;
    EXPECT_EQ(tmux_.Row(24), "? 12") << c.name;
    EXPECT_EQ(Cursor(), cursor) << c.name;
  }
  tmux_.SendText("3");
  EXPECT_TRUE(tmux_.WaitForRow(24, "? 123")) << tmux_.Capture();
}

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
TEST_F(KeysAndEndsTest, UnlistedKeysEndTheKeyWait) {
  for (const char* key : {"C-Up", "中", "C-c"}) {
    TmuxSession tmux;
    StartPastTheTitle(tmux, {}, "HORSES1.DAT");
    ASSERT_TRUE(tmux.WaitForText(kKeyWait)) << tmux.Capture();
    if (std::strcmp(key, "中") == 0) {
      tmux.SendText(key);
    } else {
      tmux.SendKeys({key});
    }
    EXPECT_EQ(tmux.WaitForExit(), 1) << key;
    EXPECT_TRUE(tmux.TerminalStateAfterExit().IsAsFound()) << key;
  }
}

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

TEST_F(KeysAndEndsTest, SigtermAtTheKeyWait) {
  StartPastTheTitle(tmux_, {}, "HORSES1.DAT");
  ASSERT_TRUE(tmux_.WaitForText(kKeyWait)) << tmux_.Capture();
  tmux_.Signal(SIGTERM);
  EXPECT_EQ(tmux_.WaitForExit(), 128 + SIGTERM);
  EXPECT_TRUE(tmux_.TerminalStateAfterExit().IsAsFound());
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
TEST_F(KeysAndEndsTest, StartUpWithoutWhatItNeeds) {
  const struct {
    const char* name;
    std::string program;
    std::map<std::string, std::string> environment;
    const char* message;
  } kCases[] = {
      {"ulimit -n 6",
       "sh -c 'ulimit -n 6; exec " + RavineloBinary() + "'",
       {},
       "Too many open files"},
      {"ulimit -n 5",
       "sh -c 'ulimit -n 5; exec " + RavineloBinary() + "'",
       {},
       "Too many open files"},
      {"ulimit -n 4",
       "sh -c 'ulimit -n 4; exec " + RavineloBinary() + "'",
       {},
       "Too many open files"},
      {"TERM=dumb",
       RavineloBinary(),
       {{"TERM", "dumb"}},
       "TERM=dumb cannot place the cursor"},
  };
  for (const auto& c : kCases) {
    TmuxSession tmux;
    TmuxSession::Options options;
    options.program = c.program;
    options.environment = c.environment;
    tmux.Start(options);
    EXPECT_EQ(tmux.WaitForExit(), 1) << c.name;
    EXPECT_TRUE(tmux.WaitForText(c.message)) << c.name << "\n"
                                             << tmux.Capture();
    std::size_t lines = 0;
    for (const std::string& row : tmux.CaptureRows()) lines += !row.empty();
    EXPECT_EQ(lines, 1u) << c.name << "\n" << tmux.Capture();
    EXPECT_TRUE(tmux.TerminalStateAfterExit().IsAsFound()) << c.name;
  }
}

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

// The real program in a real terminal (tmux, 80 x 25): the menu as a person
// sees it, typing and editing replies, the ways to end, signals, redirected
// standard output, and terminals of other sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/menu_rows.h"
#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

constexpr char kMenuEnd[] = "9. Poistu.";

// A session with the shipped sample files, started, at its first menu.
class TerminalTest : public ::testing::Test {
 protected:
  void StartAtMenu(TmuxSession::Options options = {}) {
    for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                             "ravinelo.pal", "ravinelo.kuv"}) {
      tmux_.CopyDataFile(name);
    }
    tmux_.Start(options);
    ReachMenu();
  }

  // Dismisses the title picture, when there is one, and waits for the menu.
  // A key typed once the program has drawn something ends the title's wait.
  void ReachMenu() {
    if (std::filesystem::exists(tmux_.work_dir() / "ravinelo.kuv")) {
      const std::vector<std::string> blank(tmux_.CaptureRows().size(), "");
      ASSERT_TRUE(tmux_.WaitForChange(blank)) << tmux_.Capture();
      tmux_.SendText(" ");
    }
    ASSERT_TRUE(tmux_.WaitForText(kMenuEnd)) << tmux_.Capture();
  }

  void Reply(std::string_view text) {
    tmux_.SendText(text);
    tmux_.SendKeys({"Enter"});
  }

  std::string Cursor() const {
    return tmux_.Format("#{cursor_y},#{cursor_x},#{cursor_flag}");
  }

  TmuxSession tmux_;
};

TEST_F(TerminalTest, MenuAsAPersonSeesIt) {
  StartAtMenu();
  EXPECT_EQ(tmux_.CaptureRows(), MenuRows(1));
  // The reply is typed after "? " with the cursor shown; the program is on
  // the alternate screen.
  EXPECT_EQ(Cursor(), "23,2,1");
  EXPECT_EQ(tmux_.Format("#{alternate_on}"), "1");
}

// Without a locale the glyphs still show, as UTF-8.
TEST_F(TerminalTest, MenuWithoutALocale) {
  TmuxSession::Options options;
  options.environment = {{"LANG", "C"}, {"LC_ALL", "C"}};
  StartAtMenu(options);
  EXPECT_EQ(tmux_.Row(7), "2. Muuta ensimmäinen lähtö.");
}

// The same menu and replies on terminals with fewer abilities: 8 colours,
// no cursor-style capability, no colours at all.
class TerminalTypeTest : public TerminalTest,
                         public ::testing::WithParamInterface<std::string> {};

TEST_P(TerminalTypeTest, MenuRepliesAndEnd) {
  TmuxSession::Options options;
  options.term = GetParam();
  StartAtMenu(options);
  EXPECT_EQ(tmux_.Row(4), "1. Vaihtoehto: 1 = Junttila");
  EXPECT_EQ(tmux_.Row(13), "5. Muuta neljäs lähtö.");
  Reply("1");
  EXPECT_TRUE(tmux_.WaitForRow(4, "1. Vaihtoehto: 2 = Vermo"))
      << tmux_.Capture();
  tmux_.SendText("ab");
  tmux_.SendKeys({"Left", "IC"});
  tmux_.SendText("X");
  EXPECT_TRUE(tmux_.WaitForRow(24, "? aXb")) << tmux_.Capture();
  EXPECT_EQ(Cursor(), "23,4,1");
  tmux_.SendKeys({"Escape"});
  ASSERT_TRUE(tmux_.WaitForRow(24, "?")) << tmux_.Capture();
  Reply("9");
  EXPECT_EQ(tmux_.WaitForExit(), 0);
  EXPECT_TRUE(tmux_.TerminalStateAfterExit().IsAsFound());
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalTypeTest,
                         ::testing::Values("screen-256color", "screen",
                                           "xterm-256color", "vt220"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST_F(TerminalTest, ChoiceOneCyclesTheAlternative) {
  StartAtMenu();
  for (const char* row :
       {"1. Vaihtoehto: 2 = Vermo", "1. Vaihtoehto: 3 = Monaco",
        "1. Vaihtoehto: 1 = Junttila"}) {
    Reply("1");
    ASSERT_TRUE(tmux_.WaitForRow(4, row)) << tmux_.Capture();
    EXPECT_TRUE(tmux_.WaitForRow(24, "?")) << tmux_.Capture();
  }
}

TEST_F(TerminalTest, RejectedReplyIsAskedAgainBelowTheMenu) {
  StartAtMenu();
  Reply("x");
  ASSERT_TRUE(tmux_.WaitForText("Redo from start")) << tmux_.Capture();
  const std::vector<std::string> rows = tmux_.CaptureRows();
  EXPECT_EQ(rows[20], "? x");
  EXPECT_EQ(rows[21], "");
  EXPECT_EQ(rows[22], "Redo from start");
  EXPECT_EQ(rows[23], "?");
  EXPECT_EQ(rows[0], "1. Vaihtoehto: 1 = Junttila")
      << "the menu scrolled up by three rows, not redrawn";
  EXPECT_EQ(Cursor(), "23,2,1");
  Reply("1");
  EXPECT_TRUE(tmux_.WaitForRow(4, "1. Vaihtoehto: 2 = Vermo"))
      << tmux_.Capture();
}

// Editing keys as the terminal sends them, through the reply editor: every
// case in one session, the reply deleted between cases (with Home, Ctrl+End:
// an Esc could join the next case's first letter as Alt with it).
TEST_F(TerminalTest, EditingKeysEditTheReply) {
  const struct {
    std::string name;
    std::string before;  // typed first
    std::vector<std::string> keys;
    std::string after;  // typed last
    std::string row;    // row 24 then
  } kCases[] = {
      {"Letters", "aäöÖ", {}, "", "? aäöÖ"},
      {"Backspace", "abc", {"BSpace"}, "", "? ab"},
      {"HomeDelete", "abc", {"Home", "DC"}, "", "? bc"},
      {"LeftInsert", "ab", {"Left", "IC"}, "X", "? aXb"},
      {"CtrlLeft", "ab cd", {"C-Left"}, "X", "? ab Xd"},
      {"CtrlRightCtrlEnd", "ab cd", {"Home", "C-Right", "C-End"}, "", "? ab"},
      {"EscapeAlone", "abc", {"Escape"}, "", "?"},
      {"AltLetterDoesNothing", "ab", {"M-x"}, "c", "? abc"},
      {"FunctionKeyDoesNothing", "ab", {"F5"}, "c", "? abc"},
      {"NotInTheCodePage", "a€", {}, "b", "? ab"},
      {"ControlBytesShowAsGlyphs",
       "",
       {"C-a", "C-s", "C-q", "C-w"},
       "",
       "? ☺‼◄↨"},
      {"CtrlBackslashIsRightNotQuit", "ab", {"Home", "C-\\"}, "X", "? aX"},
      {"CtrlJIsNotEnter", "ab", {"C-j"}, "c", "? abc"},
  };
  StartAtMenu();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    tmux_.SendText(c.before);
    for (const std::string& key : c.keys) tmux_.SendKeys({key});
    tmux_.SendText(c.after);
    EXPECT_TRUE(tmux_.WaitForRow(24, c.row)) << tmux_.Capture();
    // The next case starts from an empty reply in overwrite mode.
    tmux_.SendKeys({"Home", "C-End"});
    if (std::count(c.keys.begin(), c.keys.end(), "IC") % 2 != 0) {
      tmux_.SendKeys({"IC"});
    }
    ASSERT_TRUE(tmux_.WaitForRow(24, "?")) << tmux_.Capture();
  }
}

TEST_F(TerminalTest, ChoiceNineEndsWithStatusZero) {
  StartAtMenu();
  Reply("9");
  EXPECT_EQ(tmux_.WaitForExit(), 0);
  const TerminalState state = tmux_.TerminalStateAfterExit();
  EXPECT_TRUE(state.IsAsFound()) << state.stty;
  EXPECT_EQ(tmux_.Capture().find("Poistu"), std::string::npos)
      << "the primary screen is back";
}

// Ctrl+C typed, and SIGINT sent from outside, are the break.
class BreakTest : public TerminalTest,
                  public ::testing::WithParamInterface<bool> {};

TEST_P(BreakTest, BreakStopsWithStatusZero) {
  const bool from_outside = GetParam();
  StartAtMenu();
  tmux_.SendText("12");
  ASSERT_TRUE(tmux_.WaitForText("? 12")) << tmux_.Capture();
  if (from_outside) {
    tmux_.Signal(SIGINT);
  } else {
    tmux_.SendKeys({"C-c"});
  }
  ASSERT_TRUE(tmux_.WaitForText("Hit any key to return to system"))
      << tmux_.Capture();
  EXPECT_NE(tmux_.Capture().find("? 12*Break*"), std::string::npos)
      << tmux_.Capture();
  EXPECT_FALSE(tmux_.WaitForExit(std::chrono::milliseconds(300)))
      << "the program waits for a key";
  tmux_.SendText("x");
  EXPECT_EQ(tmux_.WaitForExit(), 0);
  const TerminalState state = tmux_.TerminalStateAfterExit();
  EXPECT_TRUE(state.IsAsFound()) << state.stty;
}

INSTANTIATE_TEST_SUITE_P(Ways, BreakTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Sigint" : "CtrlC";
                         });

// SIGHUP and SIGTERM end the program at once; a crash signal ends it too.
// Either way the terminal is given back as it was found.
class SignalTest : public TerminalTest,
                   public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, LeavesTheTerminalAsFound) {
  const int signal_number = GetParam();
  StartAtMenu();
  tmux_.SendText("12");  // cursor shown, a reply under way
  ASSERT_TRUE(tmux_.WaitForText("? 12")) << tmux_.Capture();
  tmux_.Signal(signal_number);
  EXPECT_EQ(tmux_.WaitForExit(), 128 + signal_number);
  const TerminalState state = tmux_.TerminalStateAfterExit();
  EXPECT_FALSE(state.alternate_screen);
  EXPECT_TRUE(state.cursor_visible);
  EXPECT_TRUE(state.canonical) << state.stty;
  EXPECT_TRUE(state.echo) << state.stty;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         ::testing::Values(SIGTERM, SIGHUP, SIGSEGV, SIGABRT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST_F(TerminalTest, SigtermDuringTheTitle) {
  for (const char* name : {"ravinelo.pal", "ravinelo.kuv"}) {
    tmux_.CopyDataFile(name);
  }
  tmux_.Start();
  ASSERT_TRUE(tmux_.WaitForFormat("#{alternate_on}", "1"));
  tmux_.Signal(SIGTERM);
  EXPECT_EQ(tmux_.WaitForExit(), 128 + SIGTERM);
  EXPECT_TRUE(tmux_.TerminalStateAfterExit().IsAsFound());
}

TEST_F(TerminalTest, CursorStyleFollowsInsertModeAndBellSounds) {
  StartAtMenu();
  tmux_.RecordOutput();
  tmux_.SendKeys({"IC"});  // insert mode: block cursor (Ss 2)
  EXPECT_TRUE(tmux_.WaitForOutput("\x1b[2 q")) << tmux_.RecordedOutput();
  tmux_.SendKeys({"IC"});  // overwrite mode: underline cursor (Ss 4)
  EXPECT_TRUE(tmux_.WaitForOutput("\x1b[4 q")) << tmux_.RecordedOutput();
  tmux_.SendText("€");  // not in the code page: the bell
  EXPECT_TRUE(tmux_.WaitForOutput("\a")) << tmux_.RecordedOutput();
  EXPECT_TRUE(tmux_.WaitForRow(24, "?"));
}

TEST_F(TerminalTest, WithoutATerminalOneLineAndStatusOne) {
  // A new session has no controlling terminal.
  const CommandResult result = RunCommand({"setsid", "-w", RavineloBinary()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output.find("ravinelo: needs a terminal"), 0u)
      << result.output;
  EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1)
      << result.output;
}

// A TERM without a terminal description: one line that says what is wrong
// with it, status 1. A TERM that holds escape sequences shows them escaped,
// and the terminal does not obey them (the pane's title stays).
TEST(TerminalTypeTest, WithoutADescriptionSaysWhatIsWrongWithTerm) {
  const struct {
    const char* what;
    const char* program_prefix;  // before the binary
    std::map<std::string, std::string> environment;
    const char* line;
  } kCases[] = {
      {"unknown",
       "",
       {{"TERM", "no-such-terminal"}},
       "ravinelo: cannot use this terminal: unknown terminal type "
       "no-such-terminal\n"},
      {"empty",
       "",
       {{"TERM", ""}},
       "ravinelo: cannot use this terminal: TERM is empty\n"},
      {"not set",
       "env -u TERM ",
       {},
       "ravinelo: cannot use this terminal: TERM is not set\n"},
      {"escape sequences",
       "",
       {{"TERM", "\x1b]2;owned\a\x1b[2J"}},
       "ravinelo: cannot use this terminal: unknown terminal type "
       "\\e]2;owned\\a\\e[2J\n"},
  };
  for (const auto& c : kCases) {
    for (const bool to_terminal : {false, true}) {
      TmuxSession tmux;
      TmuxSession::Options options;
      options.program = std::string(c.program_prefix) + "'" + RavineloBinary() +
                        "'" + (to_terminal ? "" : " 2>stderr.txt");
      options.environment = c.environment;
      tmux.Start(options);
      EXPECT_EQ(tmux.WaitForExit(), 1) << c.what;
      if (!to_terminal) {
        EXPECT_EQ(tmux.ReadFile("stderr.txt"), c.line) << c.what;
        continue;
      }
      std::string shown = c.line;
      shown.pop_back();
      EXPECT_TRUE(tmux.WaitForText(shown)) << c.what << "\n" << tmux.Capture();
      EXPECT_NE(tmux.Format("#{pane_title}"), "owned") << c.what;
    }
  }
}

TEST_F(TerminalTest, XtermCompatibleTypeWithoutAnEntryFallsBack) {
  // A name of the kitty family that no terminfo database has, searched with
  // a home of one empty directory: xterm-256color is used in its place. The
  // note shows the escape sequence in the name escaped.
  const std::string term = "kitty-no-such-variant\x1b]2;owned\a";
  const std::string empty = (tmux_.work_dir() / "terminfo").string();
  std::filesystem::create_directory(empty);
  ASSERT_NE(RunCommand({"env", "HOME=" + empty, "infocmp", term}).status, 0)
      << "this machine has an entry " << term;

  TmuxSession::Options options;
  options.program = "'" + RavineloBinary() + "' 2>stderr.txt";
  options.environment = {{"TERM", term}, {"HOME", empty}};
  StartAtMenu(options);
  Reply("9");
  EXPECT_EQ(tmux_.WaitForExit(), 0);
  EXPECT_EQ(tmux_.ReadFile("stderr.txt"),
            "ravinelo: TERM=kitty-no-such-variant\\e]2;owned\\a has no "
            "terminfo entry here; xterm-256color was used\n");
}

TEST_F(TerminalTest, StandardInputRedirectedKeysStillComeFromTheTerminal) {
  tmux_.WriteFile("empty", "");
  TmuxSession::Options options;
  options.stdin_file = "empty";
  StartAtMenu(options);
  Reply("1");
  ASSERT_TRUE(tmux_.WaitForRow(4, "1. Vaihtoehto: 2 = Vermo"))
      << tmux_.Capture();
  // The break stop skips its key wait when standard input is not the
  // console.
  tmux_.SendKeys({"C-c"});
  EXPECT_EQ(tmux_.WaitForExit(), 0) << tmux_.Capture();
  EXPECT_TRUE(tmux_.TerminalStateAfterExit().IsAsFound());
}

TEST_F(TerminalTest, StandardOutputRedirectedToAFile) {
  TmuxSession::Options options;
  options.stdout_file = "out.txt";
  StartAtMenu(options);  // the screen is the terminal all the same
  tmux_.SendText("12");
  tmux_.SendKeys({"C-c"});
  // With standard output redirected the break goes to the file and there is
  // no key wait.
  EXPECT_EQ(tmux_.WaitForExit(), 0) << tmux_.Capture();
  const auto out = tmux_.ReadFile("out.txt");
  ASSERT_TRUE(out);
  EXPECT_NE(out->find("*Break*"), std::string::npos) << *out;
  EXPECT_EQ(out->find("Poistu"), std::string::npos)
      << "the screen never goes to standard output";
  EXPECT_TRUE(tmux_.TerminalStateAfterExit().IsAsFound());
}

TEST_F(TerminalTest, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
  StartAtMenu();
  tmux_.Resize(60, 20);
  ASSERT_TRUE(tmux_.WaitForText("80 x 25")) << tmux_.Capture();
  EXPECT_EQ(tmux_.Capture().find("Poistu"), std::string::npos)
      << tmux_.Capture();
  EXPECT_EQ(tmux_.CaptureRows()[1], "");
  EXPECT_EQ(tmux_.Format("#{cursor_flag}"), "0");
  // The program carries on meanwhile.
  Reply("1");
  tmux_.Resize(80, 25);
  ASSERT_TRUE(tmux_.WaitForText(kMenuEnd)) << tmux_.Capture();
  EXPECT_TRUE(tmux_.WaitForRow(4, "1. Vaihtoehto: 2 = Vermo"))
      << tmux_.Capture();
  EXPECT_EQ(Cursor(), "23,2,1");
  // One column too few is too small as well.
  tmux_.Resize(79, 25);
  ASSERT_TRUE(tmux_.WaitForText("80 x 25")) << tmux_.Capture();
  tmux_.Resize(80, 25);
  ASSERT_TRUE(tmux_.WaitForText(kMenuEnd)) << tmux_.Capture();
}

// 80 x 24, where most terminals open: the PC's 25 rows through a view of
// 24 rows that holds the cursor's row. The menu shows its rows 1 to 24 with
// the reply in the last row; the break and its key wait, written on row 25,
// move the view down by one row.
TEST_F(TerminalTest, TwentyFourRowsShowTheRowsThatHoldTheCursor) {
  TmuxSession::Options options;
  options.height = 24;
  StartAtMenu(options);
  std::vector<std::string> menu = MenuRows(1);
  menu.pop_back();
  EXPECT_EQ(tmux_.CaptureRows(), menu);
  EXPECT_EQ(Cursor(), "23,2,1");
  Reply("x");  // asked again: the rows scroll within the 24 rows of text
  ASSERT_TRUE(tmux_.WaitForText("Redo from start")) << tmux_.Capture();
  EXPECT_EQ(tmux_.Row(24), "?");
  EXPECT_EQ(tmux_.Row(1), "1. Vaihtoehto: 1 = Junttila");
  tmux_.SendText("12");
  tmux_.SendKeys({"C-c"});
  ASSERT_TRUE(tmux_.WaitForRow(24, "Hit any key to return to system"))
      << tmux_.Capture();
  // PC rows 2 to 25.
  EXPECT_EQ(tmux_.Row(23), "? 12*Break*");
  EXPECT_EQ(tmux_.Row(22), "Redo from start");
  EXPECT_EQ(tmux_.Row(18), "9. Poistu.");
  EXPECT_EQ(tmux_.Row(1), "");
  tmux_.SendText("x");
  EXPECT_EQ(tmux_.WaitForExit(), 0);
  EXPECT_TRUE(tmux_.TerminalStateAfterExit().IsAsFound());
}

// A terminal of 24 rows that grows to 25 shows all of them; one that
// shrinks back shows the view again.
TEST_F(TerminalTest, ViewFollowsTheTerminalsRows) {
  TmuxSession::Options options;
  options.height = 24;
  StartAtMenu(options);
  Reply("1");
  ASSERT_TRUE(tmux_.WaitForRow(4, "1. Vaihtoehto: 2 = Vermo"))
      << tmux_.Capture();
  tmux_.Resize(80, 25);
  ASSERT_TRUE(tmux_.WaitForRow(25, "")) << tmux_.Capture();
  EXPECT_EQ(tmux_.CaptureRows(), MenuRows(2));
  tmux_.Resize(80, 24);
  ASSERT_TRUE(tmux_.WaitForRow(24, "?")) << tmux_.Capture();
  EXPECT_EQ(tmux_.Row(4), "1. Vaihtoehto: 2 = Vermo");
  EXPECT_EQ(Cursor(), "23,2,1");
}

// The keypad is in application mode while the program runs (the keys then
// send what the terminal description lists) and back in normal mode after.
TEST_F(TerminalTest, KeypadInApplicationModeWhileItRuns) {
  StartAtMenu();
  EXPECT_EQ(tmux_.Format("#{keypad_cursor_flag},#{keypad_flag}"), "1,1");
  Reply("9");
  EXPECT_EQ(tmux_.WaitForExit(), 0);
  EXPECT_EQ(tmux_.Format("#{keypad_cursor_flag},#{keypad_flag}"), "0,0");
}

// A terminal (not a multiplexer) of 80 x 24 is asked for 80 x 25. tmux, in
// the part of a terminal here, does not resize: the program runs in the view,
// and at the end sends no size back, since the size never changed.
TEST_F(TerminalTest, TwentyFourRowsAskForTwentyFive) {
  TmuxSession::Options options;
  options.record_output = true;
  options.height = 24;
  options.term = "xterm-256color";
  options.program = "env -u TMUX '" + RavineloBinary() + "'";
  StartAtMenu(options);
  EXPECT_EQ(tmux_.Row(24), "?");
  Reply("9");
  EXPECT_EQ(tmux_.WaitForExit(), 0);
  // Every resize request (CSI 8 ; rows ; columns t) the program sent.
  const std::string output = tmux_.RecordedOutput();
  std::vector<std::string> requests;
  for (std::size_t at = output.find("\x1b[8;"); at != std::string::npos;
       at = output.find("\x1b[8;", at + 1)) {
    const std::size_t end = output.find_first_not_of("0123456789;", at + 4);
    if (end != std::string::npos && output[end] == 't') {
      requests.push_back(output.substr(at + 1, end - at));
    }
  }
  EXPECT_EQ(requests, std::vector<std::string>{"[8;25;80t"})
      << "one request, nothing given back";
}

// A Finnish locale in Latin-1, made for the test in a folder of its own
// (LOCPATH), as a user makes one with localedef; its environment.
std::map<std::string, std::string> Latin1Locale(
    const std::filesystem::path& folder) {
  const std::string name = "fi_FI.ISO-8859-1";
  std::filesystem::create_directories(folder);
  const CommandResult made =
      RunCommand({"localedef", "-i", "fi_FI", "-f", "ISO-8859-1",
                  (folder / name).string()});
  EXPECT_EQ(made.status, 0) << made.output;
  return {{"LOCPATH", folder.string()}, {"LANG", name}, {"LC_ALL", name}};
}

// In a Latin-1 locale every byte that goes to the terminal is one of
// Latin-1's: none in 0x80 to 0x9F, which a Latin-1 terminal takes for C1
// controls. The title is coloured spaces; the menu's ä and ö are Latin-1's;
// an ä typed in Latin-1 is saved as the PC's ä.
TEST_F(TerminalTest, Latin1LocaleIsSentOnlyLatin1) {
  for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                           "ravinelo.pal", "ravinelo.kuv"}) {
    tmux_.CopyDataFile(name);
  }
  TmuxSession::Options options;
  options.record_output = true;
  options.term = "xterm-256color";
  options.environment = Latin1Locale(tmux_.work_dir().parent_path() / "l");
  tmux_.Start(options);
  // The title's spaces show as blanks to capture-pane: its colours tell.
  ASSERT_TRUE(tmux_.WaitForOutput("\x1b[48;")) << tmux_.RecordedOutput();
  tmux_.SendText(" ");
  ASSERT_TRUE(tmux_.WaitForText(kMenuEnd)) << tmux_.Capture();
  Reply("2");
  ASSERT_TRUE(tmux_.WaitForText("1. hevonen")) << tmux_.Capture();
  tmux_.SendBytes("\xe4");  // ä as a Latin-1 terminal sends it
  tmux_.SendKeys({"Enter"});
  ASSERT_TRUE(tmux_.WaitForText("2. hevonen")) << tmux_.Capture();
  for (int horse = 2; horse <= 8; ++horse) Reply("");
  ASSERT_TRUE(tmux_.WaitForText(kMenuEnd)) << tmux_.Capture();
  Reply("8");
  ASSERT_TRUE(tmux_.WaitForText("Tallenna k[A]ikki")) << tmux_.Capture();
  Reply("");
  ASSERT_TRUE(tmux_.WaitForRow(24, "?")) << tmux_.Capture();
  Reply("9");
  EXPECT_EQ(tmux_.WaitForExit(), 0);

  const std::string output = tmux_.RecordedOutput();
  std::size_t c1 = 0;
  for (const char c : output) {
    const auto byte = static_cast<unsigned char>(c);
    c1 += byte >= 0x80 && byte <= 0x9F;
  }
  EXPECT_EQ(c1, 0u) << "bytes of C1 controls";
  const std::string title = output.substr(0, output.find("Ravinelo Version"));
  EXPECT_EQ(std::count_if(title.begin(), title.end(),
                          [](char c) { return c & 0x80; }),
            0)
      << "the title and its fade are spaces in their colours";
  EXPECT_NE(output.find("ensimm\xe4inen l\xe4ht\xf6"), std::string::npos);
  const std::optional<std::string> saved = tmux_.ReadFile("HORSES1.DAT");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->substr(0, 4), "\"\x84\",");
}

// A line in the shell in a Latin-1 locale names the folder with its bytes
// of C1 controls escaped, also the one inside a UTF-8 letter (U+00DB ends
// in 0x9B, CSI in Latin-1); Latin-1's own letters stay.
TEST_F(TerminalTest, Latin1ShellLineEscapesItsControls) {
  std::map<std::string, std::string> locale =
      Latin1Locale(tmux_.work_dir().parent_path() / "l");
  std::vector<std::string> argv = {"env"};
  for (const auto& [name, value] : locale) argv.push_back(name + "=" + value);
  argv.insert(argv.end(), {RavineloBinary(),
                           "no-such-\xe4-\xc3\x9b"
                           "2J"});
  const CommandResult result = RunCommand(argv);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("no-such-\xe4-\xc3\\x9b2J"), std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find('\x9b'), std::string::npos);
}

// The screens in a Latin-1 terminal (luit in between, which shows Latin-1
// in tmux) are those of a UTF-8 terminal, step by step: the menu, a reply
// asked again, the race editor after the menu with no rows of the menu left.
TEST_F(TerminalTest, Latin1ScreensAreTheScreensOfUtf8) {
  if (RunCommand({"sh", "-c", "command -v luit"}).status != 0) {
    GTEST_SKIP() << "luit is not installed";
  }
  TmuxSession latin1;
  for (TmuxSession* session : {&tmux_, &latin1}) {
    for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                             "ravinelo.pal", "ravinelo.kuv"}) {
      session->CopyDataFile(name);
    }
  }
  TmuxSession::Options options;
  options.term = "xterm-256color";
  options.record_output = true;
  tmux_.Start(options);
  options.environment = Latin1Locale(latin1.work_dir().parent_path() / "l");
  options.program = "luit -encoding ISO-8859-1 -- '" + RavineloBinary() + "'";
  latin1.Start(options);
  // The same screen in both, once both have drawn it.
  const auto same_screens = [&](const char* step) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (latin1.CaptureRows() != tmux_.CaptureRows() &&
           std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(latin1.CaptureRows(), tmux_.CaptureRows()) << step;
  };
  for (TmuxSession* session : {&tmux_, &latin1}) {
    ASSERT_TRUE(session->WaitForOutput("\x1b[48;"));  // the title
    session->SendText(" ");
    ASSERT_TRUE(session->WaitForText(kMenuEnd)) << session->Capture();
  }
  same_screens("menu");
  for (TmuxSession* session : {&tmux_, &latin1}) {
    session->SendText("x");
    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitForText("Redo from start")) << session->Capture();
  }
  same_screens("asked again");
  for (TmuxSession* session : {&tmux_, &latin1}) {
    session->SendText("2");
    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitForText("1. hevonen")) << session->Capture();
    session->SendText("Hä");
    session->SendKeys({"Enter"});
    ASSERT_TRUE(session->WaitForText("2. hevonen")) << session->Capture();
  }
  same_screens("race editor");
  // Glyphs that Latin-1 lacks show as the nearest it has: ☺ and ◄ (Ctrl+A,
  // Ctrl+Q) as o and <.
  for (TmuxSession* session : {&tmux_, &latin1}) {
    session->SendKeys({"C-a", "C-q"});
  }
  EXPECT_TRUE(tmux_.WaitForText("(ENTER Ohittaa)? ☺◄")) << tmux_.Capture();
  EXPECT_TRUE(latin1.WaitForText("(ENTER Ohittaa)? o<")) << latin1.Capture();
}

TEST_F(TerminalTest, LargerTerminalKeepsTheScreenAtTheTopLeft) {
  StartAtMenu();
  tmux_.SendText("5");
  tmux_.Resize(120, 40);
  ASSERT_TRUE(tmux_.WaitForText(kMenuEnd)) << tmux_.Capture();
  ASSERT_TRUE(tmux_.WaitForRow(24, "? 5")) << tmux_.Capture();
  const std::vector<std::string> rows = tmux_.CaptureRows();
  ASSERT_EQ(rows.size(), 40u);
  EXPECT_EQ(rows[3], "1. Vaihtoehto: 1 = Junttila");
  for (std::size_t row = 25; row < rows.size(); ++row) {
    EXPECT_EQ(rows[row], "") << "row " << row + 1;
  }
  EXPECT_EQ(Cursor(), "23,3,1");
}

}  // namespace
}  // namespace ravinelo::testing

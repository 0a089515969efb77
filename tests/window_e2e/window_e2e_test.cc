// The real program in its desktop window on a private X server: the title
// picture's colours, the menu's rows, an edit saved byte for byte, the fatal
// report, the break, closing the window, and no display at all. Keys go in
// through xdotool, the screen is read from screenshots of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "pc/picture.h"
#include "tests/support/lock_holder.h"
#include "tests/support/menu_rows.h"
#include "tests/support/tmux_session.h"
#include "tests/window_e2e/window_session.h"

namespace ravinelo::testing {
namespace {

constexpr char kMenuEnd[] = "9. Poistu.";

std::string Sample(std::string_view name) {
  return RunCommand({"cat", DataFile(name).string()}).output;
}

// The colour of title pixel (x, y) as the shipped palette and picture give
// it: the picture file's 7-byte header, then the pixels; the palette file
// 768 whole numbers.
Rgb TitleColour(int x, int y) {
  static const std::vector<int> palette = [] {
    std::vector<int> values;
    const std::string text = Sample("ravinelo.pal");
    std::string number;
    for (const char c : text + ",") {
      if (c >= '0' && c <= '9') {
        number += c;
      } else if (!number.empty()) {
        values.push_back(std::stoi(number));
        number.clear();
      }
    }
    return values;
  }();
  static const std::string picture = Sample("ravinelo.kuv");
  const auto k = static_cast<unsigned char>(picture.at(7 + y * 320 + x));
  return {Component8(static_cast<std::uint8_t>(palette.at(3 * k))),
          Component8(static_cast<std::uint8_t>(palette.at(3 * k + 1))),
          Component8(static_cast<std::uint8_t>(palette.at(3 * k + 2)))};
}

class WindowE2eTest : public ::testing::Test {
 protected:
  void CopySamples(std::string_view skip = {}) {
    for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                             "ravinelo.pal", "ravinelo.kuv"}) {
      if (name != skip) window_.CopyDataFile(name);
    }
  }

  // Starts the program and waits until the title picture is on the screen
  // (on Wayland the compositor's output, whose window the screenshots take).
  void StartAtTitle(const WindowSession::Options& options = {}) {
    window_.Start(options);
    if (!options.wayland) {
      ASSERT_NE(window_.WaitForWindow(), 0u) << window_.Stderr();
    }
    ASSERT_TRUE(window_.WaitFor([&] {
      return window_.Capture().AtDisplayPixel(160, 100, 320, 200) ==
             TitleColour(160, 100);
    })) << window_.Stderr();
  }

  static WindowSession::Options OnWayland() {
    WindowSession::Options options;
    options.wayland = true;
    return options;
  }

  void StartAtMenu() {
    StartAtTitle();
    window_.SendKeys({"space"});
    ASSERT_TRUE(window_.WaitForText(kMenuEnd)) << window_.Text();
  }

  // Without HORSES1.DAT: the program stops with its report and key wait.
  void StartAtFailureReport() {
    CopySamples("HORSES1.DAT");
    StartAtTitle();
    window_.SendKeys({"space"});
    ASSERT_TRUE(window_.WaitForText("Hit any key to return to system"))
        << window_.Text();
  }

  void Answer(std::string_view utf8) {
    if (!utf8.empty()) window_.SendText(utf8);
    window_.SendKeys({"Return"});
  }

  // Saves a screenshot for the documentation when RAVINELO_SCREENSHOTS
  // names a folder.
  void Keep(std::string_view name) {
    if (const char* dir = std::getenv("RAVINELO_SCREENSHOTS")) {
      window_.SavePng(std::filesystem::path(dir) / name);
    }
  }

  WindowSession window_;
};

TEST_F(WindowE2eTest, TitleInItsOwnColoursThenTheMenu) {
  CopySamples();
  StartAtTitle();
  Keep("window-title.png");
  const Screenshot title = window_.Capture();
  // The window keeps 4:3 at a whole number of screen pixels for each text
  // column: 720 x 540 on this 1280 x 1024 display (1440 x 1080 does not
  // fit), no bars.
  EXPECT_EQ(title.width, 720);
  EXPECT_EQ(title.height, 540);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {0, 0}, {319, 0}, {40, 150}, {160, 100}, {300, 30}, {319, 199}}) {
    EXPECT_EQ(title.AtDisplayPixel(x, y, 320, 200), TitleColour(x, y))
        << x << ", " << y;
  }

  window_.SendKeys({"space"});
  ASSERT_TRUE(window_.WaitForText(kMenuEnd)) << window_.Text();
  Keep("window-menu.png");
  std::vector<std::string> rows = window_.TextRows();
  ASSERT_EQ(rows.size(), 25u);
  // The cursor blinks after the prompt: the read-back may see it as "_".
  if (rows[23] == "? _") rows[23] = "?";
  EXPECT_EQ(rows, MenuRows(1));
  // The text screen is light grey on black.
  const Screenshot menu = window_.Capture();
  EXPECT_EQ(menu.AtDisplayPixel(2, 60, 720, 400), (Rgb{0, 0, 0}));

  window_.SendKeys({"9", "Return"});
  EXPECT_EQ(window_.WaitForExit(), 0) << window_.Stderr();
}

TEST_F(WindowE2eTest, ResizedWindowKeepsFourToThree) {
  CopySamples();
  StartAtMenu();
  window_.Resize(1200, 600);
  // 800 x 600 of picture in the middle, black bars of 200 beside it.
  ASSERT_TRUE(window_.WaitFor([&] {
    const Screenshot shot = window_.Capture();
    return shot.width == 1200 && shot.height == 600 &&
           ReadTextScreen(shot).at(21) == "9. Poistu.";
  })) << window_.Capture().width
      << " x " << window_.Capture().height << "\n"
      << window_.Text();
  const Screenshot shot = window_.Capture();
  for (const int y : {0, 300, 599}) {
    EXPECT_EQ(shot.At(199, y), (Rgb{0, 0, 0})) << y;
    EXPECT_EQ(shot.At(1000, y), (Rgb{0, 0, 0})) << y;
  }
  // The "9" of "9. Poistu." starts at the picture's left edge.
  EXPECT_NE(shot.AtDisplayPixel(1, 21 * 16 + 4, 720, 400), (Rgb{0, 0, 0}));
  window_.SendKeys({"9", "Return"});
  EXPECT_EQ(window_.WaitForExit(), 0) << window_.Stderr();
}

TEST_F(WindowE2eTest, EditSavedByteForByte) {
  CopySamples();
  StartAtMenu();
  // Race 2, horse 3 of alternative 1 gets a new name; the others keep theirs.
  Answer("3");
  ASSERT_TRUE(window_.WaitForText("1. hevonen")) << window_.Text();
  Answer("");
  Answer("");
  ASSERT_TRUE(window_.WaitForText("3. hevonen")) << window_.Text();
  Answer("Sähäkkä Sälli");
  ASSERT_TRUE(window_.WaitForText("4. hevonen")) << window_.Text();
  Keep("window-race.png");
  for (int horse = 4; horse <= 8; ++horse) Answer("");
  ASSERT_TRUE(window_.WaitForText(kMenuEnd)) << window_.Text();
  Answer("8");
  ASSERT_TRUE(window_.WaitForText("Tallenna k[A]ikki")) << window_.Text();
  Answer("");  // the current alternative only
  ASSERT_TRUE(window_.WaitForText(kMenuEnd)) << window_.Text();
  Answer("9");
  ASSERT_EQ(window_.WaitForExit(), 0) << window_.Stderr();

  std::string expected = Sample("HORSES1.DAT");
  const std::string old_field = "\"Hurja Hessu\"";
  const auto at = expected.find(old_field);
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, old_field.size(), "\"S\x84h\x84kk\x84 S\x84lli\"");
  EXPECT_EQ(window_.ReadFile("HORSES1.DAT"), expected);
  EXPECT_EQ(window_.ReadFile("HORSES2.DAT"), Sample("HORSES2.DAT"));
}

TEST_F(WindowE2eTest, MissingNameFileReportedInTheWindowAndOnStandardOutput) {
  StartAtFailureReport();
  const std::vector<std::string> rows = window_.TextRows();
  const std::regex report(
      "File not found in module RAVINELO at address [0-9A-F]{4}:[0-9A-F]{4}");
  EXPECT_TRUE(std::regex_match(rows.at(1), report)) << window_.Text();
  EXPECT_EQ(rows.at(3), "Hit any key to return to system");
  // The key wait holds until a key; the window is still there.
  EXPECT_FALSE(window_.WaitForExit(std::chrono::milliseconds(500)));
  window_.SendKeys({"x"});
  EXPECT_EQ(window_.WaitForExit(), 1);
  // Repeated on standard output once the window has closed.
  EXPECT_TRUE(std::regex_match(
      window_.Stdout(),
      std::regex("File not found in module RAVINELO at address "
                 "[0-9A-F]{4}:[0-9A-F]{4}\n")))
      << window_.Stdout();
}

// Ctrl+] (Left) and Ctrl+\ (Right) on the Finnish layout, where they are
// Ctrl with AltGr+9 and with AltGr and the key of '+', and on the US one;
// Alt with a letter or a digit only rings the bell, though SDL also sends
// its character as text.
class WindowLayoutKeysTest : public WindowE2eTest,
                             public ::testing::WithParamInterface<const char*> {
};

TEST_P(WindowLayoutKeysTest, KeysAsTheTerminalTakesThem) {
  RunCommand({"setxkbmap", "-display", window_.display(), GetParam()});
  CopySamples();
  StartAtMenu();
  window_.SendText("abc");
  ASSERT_TRUE(window_.WaitForText("? abc")) << window_.Text();
  window_.SendKeys({"ctrl+bracketright", "ctrl+bracketright", "X"});
  ASSERT_TRUE(window_.WaitForText("? aXc")) << window_.Text();
  // Right, past the c: Y is added, not put over it.
  window_.SendKeys({"ctrl+backslash", "alt+x", "alt+5", "Y"});
  ASSERT_TRUE(window_.WaitForText("? aXcY")) << window_.Text();
  // (The blinking cursor after it may be seen.)
  EXPECT_TRUE(
      std::regex_match(window_.TextRows().at(23), std::regex(R"(\? aXcY_?)")))
      << window_.Text();
  window_.SendKeys(
      {"BackSpace", "BackSpace", "BackSpace", "BackSpace", "9", "Return"});
  EXPECT_EQ(window_.WaitForExit(), 0) << window_.Text();
}

INSTANTIATE_TEST_SUITE_P(Layouts, WindowLayoutKeysTest,
                         ::testing::Values("fi", "us"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST_F(WindowE2eTest, CtrlCIsTheBreakStop) {
  CopySamples();
  StartAtMenu();
  window_.SendText("12");
  window_.SendKeys({"ctrl+c"});
  ASSERT_TRUE(window_.WaitForText("Hit any key to return to system"))
      << window_.Text();
  EXPECT_NE(window_.Text().find("? 12*Break*"), std::string::npos)
      << window_.Text();
  window_.SendKeys({"Return"});
  EXPECT_EQ(window_.WaitForExit(), 0) << window_.Stderr();
}

TEST_F(WindowE2eTest, ClosingTheWindowEndsWithoutSaving) {
  CopySamples();
  StartAtMenu();
  Answer("2");
  ASSERT_TRUE(window_.WaitForText("1. hevonen")) << window_.Text();
  Answer("Uusi Nimi");
  ASSERT_TRUE(window_.WaitForText("2. hevonen")) << window_.Text();
  window_.CloseWindow();
  EXPECT_EQ(window_.WaitForExit(), 128 + SIGHUP) << window_.Stderr();
  EXPECT_EQ(window_.ReadFile("HORSES1.DAT"), Sample("HORSES1.DAT"));
  EXPECT_EQ(window_.Stdout(), "");
}

TEST_F(WindowE2eTest, ClosingTheWindowDuringTheTitle) {
  CopySamples();
  StartAtTitle();
  window_.CloseWindow();
  EXPECT_EQ(window_.WaitForExit(), 128 + SIGHUP) << window_.Stderr();
}

// Closing the window at a failure report still shows the report in the
// shell: the report line on standard output, the file and its reason on
// standard error.
TEST_F(WindowE2eTest, ClosingTheWindowAtAFailureReportStillRepeatsIt) {
  StartAtFailureReport();
  window_.CloseWindow();
  EXPECT_EQ(window_.WaitForExit(), 128 + SIGHUP) << window_.Stderr();
  EXPECT_TRUE(std::regex_match(
      window_.Stdout(),
      std::regex("File not found in module RAVINELO at address "
                 "[0-9A-F]{4}:[0-9A-F]{4}\n")))
      << window_.Stdout();
  EXPECT_EQ(window_.Stderr(),
            "ravinelo: HORSES1.DAT: No such file or directory\n");
}

// SIGTERM while a load waits for another program's lock on the name file:
// the end at once, before the wait gives up with its report, as in the
// terminal.
TEST_F(WindowE2eTest, SigtermWhileALoadWaitsForALock) {
  CopySamples();
  StartAtMenu();
  Answer("7");
  ASSERT_TRUE(window_.WaitForText("Palauta k[A]ikki")) << window_.Text();
  const LockHolder other(window_.work_dir() / "HORSES1.DAT");
  ASSERT_TRUE(other.locked());
  Answer("V");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto signalled = WindowSession::Clock::now();
  kill(window_.pid(), SIGTERM);
  EXPECT_EQ(window_.WaitForExit(), 128 + SIGTERM) << window_.Stderr();
  EXPECT_LT(WindowSession::Clock::now() - signalled,
            std::chrono::milliseconds(1500));
  EXPECT_EQ(window_.Stdout(), "");
  EXPECT_EQ(window_.Stderr(), "");
}

// SIGTERM or a closed window while a save of all three files is under way
// (each fsync made slow): the save is finished first, every file written
// whole, and the program then ends as the signal asks.
class WindowSaveUnderEndTest
    : public WindowE2eTest,
      public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowSaveUnderEndTest, AllThreeFilesAreWrittenBeforeTheEnd) {
#ifndef RAVINELO_SLOW_SYNC_LIBRARY
  GTEST_SKIP() << "no slow-fsync preload library in this build";
#else
  const std::string how = GetParam();
  for (const char* name : {"ravinelo.pal", "ravinelo.kuv"}) {
    window_.CopyDataFile(name);
  }
  // Each record with a space after its closing quotes: it reads as the
  // same names, but a save writes it without them.
  const auto spaced = [](std::string record) {
    for (std::size_t at = 0;
         (at = record.find("\",\"", at)) != std::string::npos; at += 3) {
      record.replace(at, 3, "\" ,\"");
    }
    return record;
  };
  const char* files[] = {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"};
  for (const char* name : files) window_.WriteFile(name, spaced(Sample(name)));
  const std::filesystem::path mark = window_.work_dir() / "syncing";
  WindowSession::Options options;
  options.environment = {{"LD_PRELOAD", RAVINELO_SLOW_SYNC_LIBRARY},
                         {"RAVINELO_SLOW_SYNC_MS", "300"},
                         {"RAVINELO_SLOW_SYNC_MARK", mark.string()}};
  StartAtTitle(options);
  window_.SendKeys({"space"});
  ASSERT_TRUE(window_.WaitForText(kMenuEnd)) << window_.Text();
  Answer("8");
  ASSERT_TRUE(window_.WaitForText("Tallenna k[A]ikki")) << window_.Text();
  Answer("A");
  // The first file's fsync has begun: the save takes more than a second
  // from here.
  ASSERT_TRUE(window_.WaitFor([&] { return std::filesystem::exists(mark); }));
  int status = 0;
  if (how == "SIGTERM") {
    kill(window_.pid(), SIGTERM);
    status = 128 + SIGTERM;
  } else {
    window_.CloseWindow();
    status = 128 + SIGHUP;
  }
  EXPECT_EQ(window_.WaitForExit(), status) << window_.Stderr();
  for (const char* name : files) {
    EXPECT_EQ(window_.ReadFile(name), Sample(name)) << name;
  }
#endif
}

INSTANTIATE_TEST_SUITE_P(Ends, WindowSaveUnderEndTest,
                         ::testing::Values("SIGTERM", "close"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST_F(WindowE2eTest, SigtermEndsTheTitleWaitAtOnce) {
  CopySamples();
  StartAtTitle();
  kill(window_.pid(), SIGTERM);
  // The wait for a key wakes for the signal; it does not poll for it.
  EXPECT_EQ(window_.WaitForExit(std::chrono::milliseconds(1000)), 128 + SIGTERM)
      << window_.Stderr();
}

TEST_F(WindowE2eTest, LostDisplayEndsWithOneLineAndSavesNothing) {
  CopySamples();
  StartAtMenu();
  Answer("2");
  ASSERT_TRUE(window_.WaitForText("1. hevonen")) << window_.Text();
  Answer("Uusi Nimi");
  ASSERT_TRUE(window_.WaitForText("2. hevonen")) << window_.Text();
  window_.KillDisplay();
  EXPECT_EQ(window_.WaitForExit(), 1);
  EXPECT_TRUE(std::regex_match(
      window_.Stderr(),
      std::regex("ravinelo: the display closed: the connection to the X "
                 "server :[0-9]+ was lost[^\n]*\n")))
      << window_.Stderr();
  EXPECT_EQ(window_.ReadFile("HORSES1.DAT"), Sample("HORSES1.DAT"));
}

// On Wayland natively: weston nested in the private X server, the program
// with DISPLAY unset; the screenshots are of the compositor's output, on
// which the kiosk shell shows the window full screen.
TEST_F(WindowE2eTest, WaylandTitleMenuKeysAndEnd) {
  if (!window_.StartCompositor(960, 720)) GTEST_SKIP() << "no weston";
  CopySamples();
  StartAtTitle(OnWayland());
  if (HasFatalFailure()) return;
  // weston reads its input by now: the pointer goes to the bottom right
  // for certain, and the window's cursor with it, off the top left.
  window_.ParkPointer();
  Screenshot title;
  window_.WaitFor([&] {
    title = window_.Capture();
    return title.AtDisplayPixel(0, 0, 320, 200) == TitleColour(0, 0);
  });
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {0, 0}, {40, 150}, {300, 30}, {200, 180}}) {
    EXPECT_EQ(title.AtDisplayPixel(x, y, 320, 200), TitleColour(x, y))
        << x << ", " << y;
  }
  window_.SendKeys({"space"});
  ASSERT_TRUE(window_.WaitForText(kMenuEnd)) << window_.Text();
  Keep("wayland-menu.png");
  const std::vector<std::string> rows = window_.TextRows();
  EXPECT_EQ(rows.at(3), "1. Vaihtoehto: 1 = Junttila");
  EXPECT_EQ(rows.at(6), "2. Muuta ensimmäinen lähtö.");
  // Keys reach the reply: a wrong choice is typed, then asked again.
  window_.SendText("x");
  window_.SendKeys({"Return"});
  ASSERT_TRUE(window_.WaitForText("Redo from start")) << window_.Text();
  window_.SendKeys({"9", "Return"});
  EXPECT_EQ(window_.WaitForExit(), 0) << window_.Stderr();
}

// Whether the window in `shot` (desktop shell) shows the title picture at
// the 720 x 540 pixels of its first size, below a title bar of its frame.
// (Where the window goes is the compositor's choice: weston places the
// picture's surface anywhere on the output, its frame around it.)
::testing::AssertionResult FramedTitle(const Screenshot& shot) {
  static const std::vector<std::pair<int, int>> kProbes = {
      {0, 0}, {40, 150}, {300, 30}, {200, 180}, {160, 100}, {319, 199}};
  // Display pixel (x, y) at the centre of its share of the 720 x 540.
  const auto title_at = [&](int left, int top) {
    for (const auto& [x, y] : kProbes) {
      if (shot.At(left + (2 * x + 1) * 720 / 640,
                  top + (2 * y + 1) * 540 / 400) != TitleColour(x, y)) {
        return false;
      }
    }
    return true;
  };
  for (int top = 0; top + 540 <= shot.height; ++top) {
    for (int left = 0; left + 720 <= shot.width; ++left) {
      if (!title_at(left, top)) continue;
      // The title bar: the rows above the picture are the frame's, not the
      // background (those that are on the output).
      constexpr int kTitleBar = 20;
      for (int y = std::max(top - kTitleBar, 0); y < top; ++y) {
        if (shot.At(left + 360, y) == WindowSession::kCompositorBackground) {
          return ::testing::AssertionFailure()
                 << "no title bar above the picture at " << left << ", " << top;
        }
      }
      return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure() << "no title picture of 720 x 540";
}

// Each start on a desktop compositor shows the title in its frame without
// waiting for an input: the frames drawn before the compositor had placed
// the window are drawn again. On an output as high as two of the window's
// scales the window takes the smaller one, which leaves room for its frame.
TEST(WaylandDesktopTest, EveryStartShowsTheTitleInItsFrame) {
  WindowSession window("1600x1200");
  if (!window.StartCompositor(
          {.width = 1440, .height = 1080, .desktop = true})) {
    GTEST_SKIP() << "no weston";
  }
  for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                           "ravinelo.pal", "ravinelo.kuv"}) {
    window.CopyDataFile(name);
  }
  WindowSession::Options options;
  options.wayland = true;
  constexpr int kStarts = 20;
  int shown = 0;
  for (int start = 0; start < kStarts; ++start) {
    window.Start(options);
    const bool framed =
        window.WaitFor([&] { return bool(FramedTitle(window.Capture())); },
                       std::chrono::milliseconds(5000));
    if (framed) {
      ++shown;
    } else {
      ADD_FAILURE() << "start " << start + 1 << ": "
                    << FramedTitle(window.Capture()).message();
    }
    kill(window.pid(), SIGTERM);
    EXPECT_EQ(window.WaitForExit(), 128 + SIGTERM) << window.Stderr();
  }
  EXPECT_EQ(shown, kStarts);
}

// Ctrl+] and Ctrl+\ on the Finnish layout as on X11: the compositor's
// layout (taken from the X server's, fi) gives ] and \ for AltGr+9 and
// AltGr with the key of '+'.
TEST_F(WindowE2eTest, WaylandFinnishLayoutKeysUnderCtrl) {
  if (!window_.StartCompositor(960, 720)) GTEST_SKIP() << "no weston";
  CopySamples();
  StartAtTitle(OnWayland());
  if (HasFatalFailure()) return;
  window_.SendKeys({"space"});
  ASSERT_TRUE(window_.WaitForText(kMenuEnd)) << window_.Text();
  window_.SendText("abc");
  ASSERT_TRUE(window_.WaitForText("? abc")) << window_.Text();
  window_.SendKeys({"ctrl+bracketright", "ctrl+bracketright", "X"});
  ASSERT_TRUE(window_.WaitForText("? aXc")) << window_.Text();
  window_.SendKeys({"ctrl+backslash", "Y"});
  ASSERT_TRUE(window_.WaitForText("? aXcY")) << window_.Text();
  window_.SendKeys(
      {"BackSpace", "BackSpace", "BackSpace", "BackSpace", "9", "Return"});
  EXPECT_EQ(window_.WaitForExit(), 0) << window_.Text();
}

// A compositor that goes away ends the program with the same one line as
// a lost X server, and status 1; nothing is written.
TEST_F(WindowE2eTest, WaylandLostCompositorIsOneLine) {
  if (!window_.StartCompositor(960, 720)) GTEST_SKIP() << "no weston";
  CopySamples();
  StartAtTitle(OnWayland());
  if (HasFatalFailure()) return;
  window_.KillCompositor();
  EXPECT_EQ(window_.WaitForExit(), 1) << window_.Stderr();
  EXPECT_TRUE(std::regex_match(
      window_.Stderr(),
      std::regex("ravinelo: the display closed: the connection to the "
                 "Wayland compositor ravinelo-test was lost[^\n]*\n")))
      << window_.Stderr();
  EXPECT_EQ(window_.ReadFile("HORSES1.DAT"), Sample("HORSES1.DAT"));
}

TEST(WindowWithoutDisplayTest, SaysSoAndEndsWithStatusOne) {
  const struct {
    const char* what;
    std::vector<std::string> environment;
    const char* names;  // what the message names
  } cases[] = {
      {"no display at all",
       {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"},
       "DISPLAY"},
      // A display that is not there: SDL would fall back to a driver that
      // shows nothing, and the program would run unseen.
      {"a stale DISPLAY",
       {"-u", "WAYLAND_DISPLAY", "DISPLAY=:4711"},
       "DISPLAY=:4711"},
      {"a stale WAYLAND_DISPLAY",
       {"-u", "DISPLAY", "WAYLAND_DISPLAY=no-such-compositor"},
       "WAYLAND_DISPLAY=no-such-compositor"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {"env"};
    argv.insert(argv.end(), c.environment.begin(), c.environment.end());
    argv.insert(argv.end(),
                {"SDL_AUDIODRIVER=dummy", RavineloBinary(), "--window"});
    const CommandResult result = RunCommand(argv);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.output.rfind("ravinelo: ", 0), 0u) << result.output;
    EXPECT_NE(result.output.find(c.names), std::string::npos)
        << c.what << ": " << result.output;
    // One line.
    EXPECT_EQ(result.output.find('\n'), result.output.size() - 1)
        << result.output;
  }
}

}  // namespace
}  // namespace ravinelo::testing

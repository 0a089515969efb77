// The title in real terminals on a virtual X display, each with the picture
// output that the terminal's answers give: Debian's xterm as a VT340 with
// sixel graphics, plain xterm with true-colour symbols, and kitty with its
// graphics protocol (rendered in software). Nothing on the command line or
// in the environment names the output: TERM is xterm-256color for both
// xterms and COLORTERM is unset. Screenshots of the whole display show the
// picture in its own colours while the title waits, and after the key the
// menu without any of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "pc/picture.h"
#include "runtime/display.h"
#include "tests/support/scripted_host.h"
#include "tests/support/tmux_session.h"
#include "title/title_picture.h"

namespace ravinelo {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

bool Installed(const char* program) {
  return testing::RunCommand({"sh", "-c", std::string("command -v ") + program})
             .status == 0;
}

// Starts `argv`, its standard output and error on /dev/null; `close_fd`,
// where given, is closed in the child.
pid_t Spawn(const std::vector<std::string>& argv, int close_fd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (close_fd >= 0) close(close_fd);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv)
      args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

struct Rgb {
  int red, green, blue;
};

class XtermE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"Xvfb", "xterm", "xwd", "convert", "xdotool"}) {
      if (!Installed(program)) GTEST_SKIP() << program << " is not installed";
    }
    std::string pattern =
        (fs::temp_directory_path() / "ravinelo-xterm-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                             "ravinelo.pal", "ravinelo.kuv"}) {
      fs::copy_file(testing::DataFile(name), dir_ / name);
    }
    // Xvfb takes a free display number itself and writes it once it
    // accepts clients: a number of the test's own choosing may be another
    // test's display, whose windows the shots would then see.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                   std::to_string(kScreenWidth) + "x" +
                       std::to_string(kScreenHeight) + "x24",
                   "-nolisten", "tcp"},
                  fds[0]);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
    ASSERT_TRUE(WaitFor([&] { return !Shot().empty(); })) << "no X display";
  }
  void TearDown() override {
    Stop(xterm_);
    Stop(xvfb_);
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  static bool WaitFor(const std::function<bool()>& condition,
                      milliseconds deadline = milliseconds(10000)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      std::this_thread::sleep_for(milliseconds(100));
    }
    return false;
  }

  // The whole display as RGB bytes, row by row; empty when it cannot be
  // taken.
  std::string Shot() const {
    const auto result = testing::RunCommand(
        {"sh", "-c",
         "xwd -root -silent -display " + display_ +
             " | convert xwd:- -depth 8 rgb:- 2>/dev/null"});
    if (result.status != 0 ||
        result.output.size() != 3u * kScreenWidth * kScreenHeight) {
      return {};
    }
    return result.output;
  }

  // How many pixels of the shot are within 4 of `colour` in each component.
  static int Count(const std::string& shot, const Rgb& colour) {
    int count = 0;
    for (std::size_t i = 0; i + 2 < shot.size(); i += 3) {
      const auto near = [](unsigned char got, int want) {
        return std::abs(static_cast<int>(got) - want) <= 4;
      };
      count += near(shot[i], colour.red) && near(shot[i + 1], colour.green) &&
               near(shot[i + 2], colour.blue);
    }
    return count;
  }

  // How many pixels of the shot show text of the colour `text` on black as
  // the terminal draws it, anti-aliased: `text` scaled by the share of the
  // pixel the glyph covers, at least half, within 4 in each component.
  static int TextPixels(const std::string& shot, const Rgb& text) {
    const double length =
        text.red * text.red + text.green * text.green + text.blue * text.blue;
    int count = 0;
    for (std::size_t i = 0; i + 2 < shot.size(); i += 3) {
      const int got[3] = {static_cast<unsigned char>(shot[i]),
                          static_cast<unsigned char>(shot[i + 1]),
                          static_cast<unsigned char>(shot[i + 2])};
      const int want[3] = {text.red, text.green, text.blue};
      const double cover =
          (got[0] * want[0] + got[1] * want[1] + got[2] * want[2]) / length;
      if (cover < 0.5 || cover > 1.02) continue;
      bool near = true;
      for (int k = 0; k < 3; ++k) {
        near = near && std::abs(got[k] - cover * want[k]) <= 4;
      }
      count += near;
    }
    return count;
  }

  // How many pixels of the shot are brighter than `text` in a component.
  static int BrighterThan(const std::string& shot, const Rgb& text) {
    int count = 0;
    for (std::size_t i = 0; i + 2 < shot.size(); i += 3) {
      count += static_cast<unsigned char>(shot[i]) > text.red + 4 ||
               static_cast<unsigned char>(shot[i + 1]) > text.green + 4 ||
               static_cast<unsigned char>(shot[i + 2]) > text.blue + 4;
    }
    return count;
  }

  // The title picture's most used colours, with their pixel counts.
  static std::vector<std::pair<Rgb, int>> TitleColours(std::size_t how_many) {
    Pc pc;
    ScriptedHost host;
    SetDisplayMode(pc, 13);
    ShowPicture(pc, host, testing::DataFile("ravinelo").string());
    std::map<int, int> uses;
    for (int i = 0; i < kPicturePixels; ++i) ++uses[pc.frame_buffer[i]];
    std::vector<std::pair<int, int>> by_use(uses.begin(), uses.end());
    std::sort(by_use.begin(), by_use.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::pair<Rgb, int>> colours;
    for (std::size_t i = 0; i < std::min(how_many, by_use.size()); ++i) {
      const Rgb6& c = pc.colours.Register(by_use[i].first);
      colours.push_back(
          {{Component8(c.red), Component8(c.green), Component8(c.blue)},
           by_use[i].second});
    }
    return colours;
  }

  fs::path dir_;
  std::string display_;
  pid_t xvfb_ = -1;
  pid_t xterm_ = -1;
};

struct TerminalCase {
  const char* name;
  // The terminal's command line up to the program it runs.
  std::vector<std::string> terminal;
  // A pixel picture holds only the colours of the picture's registers, at
  // least as large as the picture; true-colour block symbols mix the
  // picture's pixels into many more colours, nearly all outside the 256 of
  // the colour cube, the grey ramp and the 16.
  bool pixels;
  // The terminal's colour 7, in which it draws the menu's light grey.
  Rgb text_grey;
};

class TerminalE2eTest : public XtermE2eTest,
                        public ::testing::WithParamInterface<TerminalCase> {};

// Whether `colour` is one of xterm's 256 colours.
bool In256Colours(int red, int green, int blue) {
  const auto cube_level = [](int v) {
    return v == 0 || (v >= 95 && (v - 95) % 40 == 0);
  };
  if (cube_level(red) && cube_level(green) && cube_level(blue)) return true;
  if (red == green && green == blue && red >= 8 && (red - 8) % 10 == 0) {
    return true;
  }
  for (const Rgb& c :
       {Rgb{205, 0, 0}, Rgb{0, 205, 0}, Rgb{205, 205, 0}, Rgb{0, 0, 238},
        Rgb{205, 0, 205}, Rgb{0, 205, 205}, Rgb{229, 229, 229},
        Rgb{127, 127, 127}, Rgb{92, 92, 255}}) {
    if (c.red == red && c.green == green && c.blue == blue) return true;
  }
  return false;
}

// The share of the shot's pixels that are not black and not one of the 256
// colours, among those that are not black.
double ShareOutside256(const std::string& shot) {
  int lit = 0, outside = 0;
  for (std::size_t i = 0; i + 2 < shot.size(); i += 3) {
    const int red = static_cast<unsigned char>(shot[i]),
              green = static_cast<unsigned char>(shot[i + 1]),
              blue = static_cast<unsigned char>(shot[i + 2]);
    if (red + green + blue == 0) continue;
    ++lit;
    outside += !In256Colours(red, green, blue);
  }
  return lit == 0 ? 0 : static_cast<double>(outside) / lit;
}

// The number of distinct colours in `shot`.
std::size_t DistinctColours(const std::string& shot) {
  std::vector<int> colours;
  colours.reserve(shot.size() / 3);
  for (std::size_t i = 0; i + 2 < shot.size(); i += 3) {
    colours.push_back(static_cast<unsigned char>(shot[i]) << 16 |
                      static_cast<unsigned char>(shot[i + 1]) << 8 |
                      static_cast<unsigned char>(shot[i + 2]));
  }
  std::sort(colours.begin(), colours.end());
  return static_cast<std::size_t>(std::unique(colours.begin(), colours.end()) -
                                  colours.begin());
}

TEST_P(TerminalE2eTest, TitleInItsColoursThenTheMenu) {
  const TerminalCase& c = GetParam();
  if (c.terminal[0] == "kitty" && !Installed("kitty")) {
    GTEST_SKIP() << "kitty is not installed";
  }
  std::vector<std::string> argv = c.terminal;
  argv.insert(argv.end(),
              {"sh", "-c",
               "cd '" + dir_.string() + "' && unset COLORTERM && " +
                   "export XDG_STATE_HOME='" + dir_.string() + "/.state' && " +
                   (c.terminal[0] == "kitty" ? "" : "TERM=xterm-256color ") +
                   "exec " + testing::RavineloBinary()});
  // kitty draws with OpenGL, in software on the virtual display.
  setenv("DISPLAY", display_.c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  xterm_ = Spawn(argv);
  const auto colours = TitleColours(5);
  ASSERT_EQ(colours.size(), 5u);
  // Each of the picture's five main colours covers many pixels: the
  // picture is shown at least at its own size.
  std::string shot;
  const bool shown = WaitFor([&] {
    shot = Shot();
    if (!c.pixels) {
      return DistinctColours(shot) > 256 + 16 && ShareOutside256(shot) > 0.8;
    }
    if (DistinctColours(shot) > 256 + 16) return false;
    for (const auto& [colour, uses] : colours) {
      if (Count(shot, colour) < uses / 2) return false;
    }
    return true;
  });
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(shown) << DistinctColours(shot) << " colours, "
                     << ShareOutside256(shot) * 100
                     << "% outside the 256 colours";
  if (!shown && c.pixels) {
    for (const auto& [colour, uses] : colours) {
      ADD_FAILURE() << "colour " << colour.red << "," << colour.green << ","
                    << colour.blue << ": " << Count(shot, colour)
                    << " pixels, the picture has " << uses;
    }
  }
  if (const char* keep = std::getenv("RAVINELO_XTERM_SHOT")) {
    testing::RunCommand({"sh", "-c",
                         "xwd -root -silent -display " + display_ +
                             " | convert xwd:- " + keep + "/" + c.name +
                             ".png"});
  }

  // A key: the fade, then the menu in light grey on black, with none of
  // the picture's colours left. The menu's 200 characters cover well over
  // a thousand pixels in the smallest font.
  testing::RunCommand({"sh", "-c",
                       "DISPLAY=" + display_ +
                           " xdotool mousemove 100 100 sleep 0.2 key space"});
  const Rgb grey = c.text_grey;
  const bool menu = WaitFor([&] {
    shot = Shot();
    if (TextPixels(shot, grey) < 1000 || BrighterThan(shot, grey) > 0) {
      return false;
    }
    for (const auto& [colour, uses] : colours) {
      if (colour.red + colour.green + colour.blue > 30 &&
          Count(shot, colour) > uses / 20) {
        return false;
      }
    }
    return true;
  });
  EXPECT_TRUE(menu) << "pixels of the text's grey: " << TextPixels(shot, grey)
                    << ", brighter: " << BrighterThan(shot, grey);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalE2eTest,
    ::testing::Values(
        TerminalCase{"XtermVt340Sixels",
                     {"xterm", "-ti", "vt340", "-b", "0", "-geometry",
                      "80x25+0+0", "-e"},
                     true,
                     {229, 229, 229}},
        TerminalCase{"XtermTrueColourSymbols",
                     {"xterm", "-b", "0", "-geometry", "80x25+0+0", "-e"},
                     false,
                     {229, 229, 229}},
        TerminalCase{
            "KittyGraphics",
            {"kitty", "--config", "NONE", "-o", "remember_window_size=no", "-o",
             "initial_window_width=80c", "-o", "initial_window_height=26c",
             "-o", "font_size=8"},
            true,
            {0xdd, 0xdd, 0xdd}}),
    [](const auto& info) { return std::string(info.param.name); });

// The terminals people open, at the size they open at (80 x 24), each with
// its own TERM: the title, then the menu, a race edited with Delete and
// Insert, the save and the end; afterwards the terminal has the size and the
// cursor style it had before (the cursor style as DECRQSS reports it, where
// the terminal answers).
struct EveryDayCase {
  const char* name;
  // The terminal's command line up to the program it runs.
  std::vector<std::string> terminal;
  // Whether it sends the cursor and editing keys with Ctrl: alacritty 0.11
  // sends them without (its own defaults bind none of them).
  bool ctrl_keys = true;
};

class EveryDayTerminalTest
    : public XtermE2eTest,
      public ::testing::WithParamInterface<EveryDayCase> {};

// How many lit pixels of `shot` are grey (text in the terminal's light
// grey, anti-aliased or not), and how many are not.
std::pair<int, int> GreyAndColoured(const std::string& shot) {
  int grey = 0, coloured = 0;
  for (std::size_t i = 0; i + 2 < shot.size(); i += 3) {
    const int r = static_cast<unsigned char>(shot[i]),
              g = static_cast<unsigned char>(shot[i + 1]),
              b = static_cast<unsigned char>(shot[i + 2]);
    if (std::max({r, g, b}) < 64) continue;
    const bool is_grey = std::max({r, g, b}) - std::min({r, g, b}) <= 16;
    (is_grey ? grey : coloured) += 1;
  }
  return {grey, coloured};
}

TEST_P(EveryDayTerminalTest, TitleMenuEditSaveAndTheTerminalAsFound) {
  const EveryDayCase& c = GetParam();
  if (!Installed(c.terminal[0].c_str())) {
    GTEST_SKIP() << c.terminal[0] << " is not installed";
  }
  // The cursor style as the terminal reports it, into the file $1.
  const std::string script =
      "cd '" + dir_.string() +
      "' || exit\n"
      "style() { old=$(stty -g); stty raw -echo min 0 time 3;"
      " printf '\\033P$q q\\033\\\\\\033[c'; cat > \"$1\"; stty \"$old\"; }\n"
      "stty size > size-before; style style-before\n"
      "unset COLORTERM; export XDG_STATE_HOME=\"$PWD/.state\"\n" +
      testing::RavineloBinary() +
      " 2> stderr; echo $? > status\n"
      // A size given back may take a moment to arrive.
      "for i in 1 2 3 4 5 6 7 8 9 10; do\n"
      "  [ \"$(stty size)\" = \"$(cat size-before)\" ] && break; sleep 0.1\n"
      "done\n"
      "stty size > size-after; style style-after; : > done\n";
  std::vector<std::string> argv = c.terminal;
  argv.insert(argv.end(), {"sh", "-c", script});
  setenv("DISPLAY", display_.c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  xterm_ = Spawn(argv);

  // The title: the picture's colours over much of the window.
  ASSERT_TRUE(WaitFor([&] { return GreyAndColoured(Shot()).second > 50000; }))
      << GreyAndColoured(Shot()).second << " coloured pixels";
  const auto keys = [&](const std::string& xdotool) {
    testing::RunCommand({"sh", "-c",
                         "DISPLAY=" + display_ +
                             " xdotool mousemove 100 100 sleep 0.2 " +
                             xdotool});
  };
  keys("key space");
  // The menu: text in grey, none of the picture's colours.
  ASSERT_TRUE(WaitFor([&] {
    const auto [grey, coloured] = GreyAndColoured(Shot());
    return grey > 1000 && coloured < grey / 100;
  })) << GreyAndColoured(Shot()).first
      << " grey pixels";
  // Race 1 of Junttila: the first horse's new name typed and edited with
  // the keys of the reply editor: abcd, Home Delete: bcd, Insert X: Xbcd,
  // End (insert mode ends) BackSpace: Xbc, Left Y: XbY, End Right (a space)
  // Q Tab (to column 8) R: "XbY Q   R"; then with Ctrl: Ctrl+Left S:
  // "XbY Q   S", Ctrl+Left Ctrl+Right T: "XbY Q   ST", Home Ctrl+Right
  // Ctrl+End U: "XbY U". The other seven horses keep theirs. Then the save
  // of this alternative and the end.
  const std::string ctrl =
      c.ctrl_keys
          ? " ctrl+Left S ctrl+Left ctrl+Right T Home ctrl+Right ctrl+End U"
          : " S";
  keys(
      "key --delay 40 2 Return a b c d Home Delete Insert X End BackSpace"
      " Left Y End Right Q Tab R" +
      ctrl +
      " Return Return Return Return Return Return Return Return"
      " 8 Return Return 9 Return");
  ASSERT_TRUE(
      WaitFor([&] { return fs::exists(dir_ / "done"); }, milliseconds(20000)))
      << "the program did not end";
  const auto read = [&](const char* name) {
    return testing::RunCommand({"cat", (dir_ / name).string()}).output;
  };
  EXPECT_EQ(read("status"), "0\n") << read("stderr");
  const std::string names = read("HORSES1.DAT");
  EXPECT_EQ(names.substr(0, names.find(',')),
            c.ctrl_keys ? "\"XbY U\"" : "\"XbY Q   RS\"");
  EXPECT_EQ(read("size-before"), "24 80\n");
  EXPECT_EQ(read("size-after"), read("size-before"));
  EXPECT_EQ(read("style-after"), read("style-before"));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, EveryDayTerminalTest,
    ::testing::Values(
        EveryDayCase{"Xterm", {"xterm", "-b", "0", "-e"}},
        EveryDayCase{"St", {"st", "-e"}},
        EveryDayCase{"Urxvt", {"urxvt", "-e"}},
        EveryDayCase{"Xfce4TerminalVte",
                     {"xfce4-terminal", "--disable-server", "-x"}},
        EveryDayCase{"Alacritty",
                     {"alacritty", "-o", "window.dimensions.columns=80", "-o",
                      "window.dimensions.lines=24", "-e"},
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// The title's shape in terminals at their own size (80 x 24 in most),
// with their own fonts: 4:3 within 2 %, measured on the screen as the
// picture's colourful pixels. VTE tells no pixel size through the
// pseudo-terminal; its cells come from its answer to CSI 14 t. foot, on
// Wayland, grows from 80 x 24 to its window just after the start.
struct ShapeCase {
  const char* name;
  std::vector<std::string> terminal;  // up to the program it runs
  bool wayland = false;               // in weston's window on the display
};

class PictureShapeE2eTest : public XtermE2eTest,
                            public ::testing::WithParamInterface<ShapeCase> {
 protected:
  void TearDown() override {
    Stop(xterm_);
    xterm_ = -1;
    Stop(compositor_);
    XtermE2eTest::TearDown();
  }

  // weston nested in the display, on a grey background, its socket in
  // `runtime`; false when it does not come up.
  bool StartCompositor(const fs::path& runtime) {
    const fs::path config = dir_ / "weston.ini";
    std::ofstream(config) << "[shell]\nbackground-color=0xff404040\n"
                          << "background-image=\npanel-position=none\n"
                          << "animation=none\nclose-animation=none\n"
                          << "startup-animation=none\nfocus-animation=none\n";
    compositor_ =
        Spawn({"weston", "--backend=x11-backend.so", "--shell=desktop-shell.so",
               "--config=" + config.string(), "--idle-time=0",
               "--width=" + std::to_string(kScreenWidth),
               "--height=" + std::to_string(kScreenHeight),
               "--socket=ravinelo-shape"});
    if (!WaitFor([&] { return fs::exists(runtime / "ravinelo-shape"); })) {
      return false;
    }
    setenv("WAYLAND_DISPLAY", "ravinelo-shape", 1);
    return true;
  }

  pid_t compositor_ = -1;
};

// The width over the height of the box of the shot's colourful pixels (a
// component 16 or more from another), counting columns and rows with more
// than 10 of them: the picture, not the terminal's grey menus and bars.
double PictureShape(const std::string& shot) {
  std::vector<int> columns(kScreenWidth), rows(kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(shot.data()) +
                      3 * (static_cast<std::size_t>(y) * kScreenWidth + x);
      if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 15) {
        ++columns[x];
        ++rows[y];
      }
    }
  }
  const auto extent = [](const std::vector<int>& counts) {
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(counts.size()); ++i) {
      if (counts[i] <= 10) continue;
      if (first < 0) first = i;
      last = i;
    }
    return first < 0 ? 0 : last - first + 1;
  };
  const int height = extent(rows);
  return height == 0 ? 0 : static_cast<double>(extent(columns)) / height;
}

TEST_P(PictureShapeE2eTest, TitleIsFourToThree) {
  const ShapeCase& c = GetParam();
  if (!Installed(c.terminal[0].c_str())) {
    GTEST_SKIP() << c.terminal[0] << " is not installed";
  }
  std::vector<std::string> argv = c.terminal;
  argv.insert(argv.end(), {"sh", "-c",
                           "cd '" + dir_.string() + "' && exec " +
                               testing::RavineloBinary()});
  setenv("DISPLAY", display_.c_str(), 1);
  // kitty and alacritty draw with OpenGL, in software on the virtual
  // display; none of them reads or keeps the user's settings.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("HOME", dir_.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir_ / ".config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir_ / ".cache").c_str(), 1);
  // konsole: Qt on X, with a runtime folder of its own.
  const fs::path runtime = dir_ / ".run";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("WAYLAND_DISPLAY");
  if (c.wayland) {
    if (!Installed("weston")) GTEST_SKIP() << "weston is not installed";
    ASSERT_TRUE(StartCompositor(runtime)) << "weston did not start";
  }
  xterm_ = Spawn(argv);
  // The shape once it has held for a moment: the first picture may be
  // drawn before the terminal has told its cell size.
  double shape = 0, last = -1;
  WaitFor([&] {
    last = shape;
    shape = PictureShape(Shot());
    return shape > 0 && shape == last;
  });
  EXPECT_NEAR(shape / (4.0 / 3.0), 1.0, 0.02) << "width / height " << shape;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, PictureShapeE2eTest,
    ::testing::Values(
        ShapeCase{"Xterm", {"xterm", "-geometry", "80x24+0+0", "-e"}},
        ShapeCase{"Xfce4TerminalVte",
                  {"xfce4-terminal", "--disable-server", "--geometry",
                   "80x24+0+0", "-x"}},
        ShapeCase{"St", {"st", "-g", "80x24+0+0", "-e"}},
        ShapeCase{"Urxvt", {"urxvt", "-geometry", "80x24+0+0", "-e"}},
        ShapeCase{"Mlterm", {"mlterm", "-g", "80x24+0+0", "-e"}},
        ShapeCase{"Alacritty", {"alacritty", "-e"}},
        // kitty opens at 640 x 400 pixels, 71 x 22 cells with its own
        // font: the size an 80-column user would set.
        ShapeCase{
            "Kitty",
            {"kitty", "--config", "NONE", "-o", "remember_window_size=no", "-o",
             "initial_window_width=80c", "-o", "initial_window_height=24c"}},
        ShapeCase{"Konsole", {"konsole", "--nofork", "-e"}},
        // foot's own title bar is beige: left off. Its window is 80 x 24 from
        // the start: at its own size the terminal grows to it only after the
        // start, at a moment that varies with the machine's load.
        ShapeCase{
            "FootOnWayland",
            {"foot", "--window-size-chars=80x24", "-o", "csd.preferred=none"},
            true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravinelo

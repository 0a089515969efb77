// The title in a real terminal: Debian's xterm as a VT340 with sixel
// graphics (256 colour registers) on a virtual X display. Screenshots of the
// whole display show the picture in its own colours while the title waits,
// and after the key the menu without any of them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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

pid_t Spawn(const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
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
    display_ = ":" + std::to_string(100 + getpid() % 800);
    xvfb_ = Spawn({"Xvfb", display_, "-screen", "0",
                   std::to_string(kScreenWidth) + "x" +
                       std::to_string(kScreenHeight) + "x24",
                   "-nolisten", "tcp"});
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

TEST_F(XtermE2eTest, TitleInItsColoursInSixelsThenTheMenu) {
  // chafa 1.12 does not detect xterm's sixels; the command line asks for
  // them, as a user of such an xterm would.
  xterm_ = Spawn({"xterm", "-display", display_, "-ti", "vt340", "-xrm",
                  "XTerm*numColorRegisters: 256", "-geometry", "80x25+0+0",
                  "-e", "sh", "-c",
                  "cd '" + dir_.string() + "' && exec " +
                      testing::RavineloBinary() + " --picture=sixel"});
  const auto colours = TitleColours(5);
  ASSERT_EQ(colours.size(), 5u);
  // Each of the picture's five main colours covers many pixels: the
  // picture is shown at least at its own size.
  std::string shot;
  const bool shown = WaitFor([&] {
    shot = Shot();
    for (const auto& [colour, uses] : colours) {
      if (Count(shot, colour) < uses / 2) return false;
    }
    return true;
  });
  ASSERT_FALSE(shot.empty());
  if (!shown) {
    for (const auto& [colour, uses] : colours) {
      ADD_FAILURE() << "colour " << colour.red << "," << colour.green << ","
                    << colour.blue << ": " << Count(shot, colour)
                    << " pixels, the picture has " << uses;
    }
  }
  if (const char* keep = std::getenv("RAVINELO_XTERM_SHOT")) {
    testing::RunCommand({"sh", "-c",
                         "xwd -root -silent -display " + display_ +
                             " | convert xwd:- " + keep});
  }

  // A key: the fade, then the menu in light grey on black, with none of
  // the picture's colours left.
  testing::RunCommand({"sh", "-c",
                       "DISPLAY=" + display_ +
                           " xdotool mousemove 100 100 sleep 0.2 key space"});
  const Rgb grey{229, 229, 229};
  const bool menu = WaitFor([&] {
    shot = Shot();
    if (Count(shot, grey) < 200) return false;
    for (const auto& [colour, uses] : colours) {
      if (colour.red + colour.green + colour.blue > 30 &&
          Count(shot, colour) > uses / 20) {
        return false;
      }
    }
    return true;
  });
  EXPECT_TRUE(menu) << "grey pixels: " << Count(shot, grey);
}

}  // namespace
}  // namespace ravinelo

// The title picture on a real terminal (tmux, 80 x 25, 256 colours): drawn
// in symbols before any key, kept until a key comes, redrawn at the new size
// when the terminal is resized, and the menu soon after one key. (The
// processor time of the wait is measured by the terminal benchmarks.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "pc/cp437.h"
#include "pc/utf8.h"
#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The characters of a row, one string each (UTF-8 sequences kept whole).
std::vector<std::string> Characters(const std::string& row) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < row.size();) {
    const std::size_t start = i;
    NextUtf8(row, i);
    characters.push_back(row.substr(start, i - start));
  }
  return characters;
}

struct PictureExtent {
  int symbols = 0;  // cells other than blanks
  int widest = 0;   // the widest span of one row, first to last symbol
};

PictureExtent Extent(const std::vector<std::string>& rows) {
  PictureExtent extent;
  for (const std::string& row : rows) {
    const auto characters = Characters(row);
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(characters.size()); ++i) {
      if (characters[i] == " ") continue;
      ++extent.symbols;
      if (first < 0) first = i;
      last = i;
    }
    if (first >= 0) extent.widest = std::max(extent.widest, last - first + 1);
  }
  return extent;
}

bool ShowsMenu(const std::vector<std::string>& rows) {
  for (const std::string& row : rows) {
    if (row.find("Poistu") != std::string::npos) return true;
  }
  return false;
}

// Polls until the pane shows a picture of at least `symbols` symbols.
bool WaitForPicture(const TmuxSession& tmux, int symbols, milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (Extent(tmux.CaptureRows()).symbols >= symbols) return true;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return false;
}

class TitleE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT",
                             "ravinelo.pal", "ravinelo.kuv"}) {
      tmux_.CopyDataFile(name);
    }
    tmux_.Start();
  }
  TmuxSession tmux_;
};

TEST_F(TitleE2eTest, TitleWaitsForAKeyThenTheMenu) {
  ASSERT_TRUE(WaitForPicture(tmux_, 300, milliseconds(5000)))
      << tmux_.Capture();
  EXPECT_FALSE(ShowsMenu(tmux_.CaptureRows()));
  const PictureExtent at_start = Extent(tmux_.CaptureRows());
  // 4:3 on 25 rows of 1:2 cells: about 67 of the 80 columns.
  EXPECT_GE(at_start.widest, 60) << tmux_.Capture();
  EXPECT_LE(at_start.widest, 72) << tmux_.Capture();

  const auto key = Clock::now();
  tmux_.SendText(" ");
  ASSERT_TRUE(tmux_.WaitForText("Poistu", milliseconds(5000)))
      << tmux_.Capture();
  std::printf(
      "menu %.0f ms after the key (fade about 1000 ms)\n",
      std::chrono::duration<double, std::milli>(Clock::now() - key).count());
  tmux_.SendText("9");
  tmux_.SendKeys({"Enter"});
  EXPECT_EQ(tmux_.WaitForExit(), 0);
  EXPECT_TRUE(tmux_.TerminalStateAfterExit().IsAsFound());
}

TEST_F(TitleE2eTest, ResizeDrawsThePictureAtTheNewSize) {
  ASSERT_TRUE(WaitForPicture(tmux_, 300, milliseconds(5000)))
      << tmux_.Capture();
  const int narrow = Extent(tmux_.CaptureRows()).widest;
  tmux_.Resize(120, 40);
  // 40 rows give the picture more columns than 25 did.
  const auto end = Clock::now() + milliseconds(5000);
  int wide = narrow;
  while (Clock::now() < end && wide <= narrow + 10) {
    std::this_thread::sleep_for(milliseconds(20));
    wide = Extent(tmux_.CaptureRows()).widest;
  }
  EXPECT_GT(wide, narrow + 10) << tmux_.Capture();
  EXPECT_LE(wide, 120);
  EXPECT_FALSE(ShowsMenu(tmux_.CaptureRows()));
}

}  // namespace
}  // namespace ravinelo::testing

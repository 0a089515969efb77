#include "hosts/terminal/picture_renderer.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ravinelo {
namespace {
// A renderer on an ncurses screen of 80 x 25 that writes into a file.
class RendererTest : public testing::Test {
 protected:
  // `term` is what chafa sees, `terminfo` what ncurses uses.
  void Start(const char* term, const char* terminfo = "xterm-256color",
             const char* colorterm = nullptr) {
    if (const char* old = std::getenv("TERM")) old_term_ = old;
    setenv("TERM", term, 1);
    if (colorterm != nullptr) {
      setenv("COLORTERM", colorterm, 1);
    } else {
      unsetenv("COLORTERM");
    }
    unsetenv("TERM_PROGRAM");
    unsetenv("TMUX");
    unsetenv("STY");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    out_ = std::tmpfile();
    in_ = std::fopen("/dev/null", "r");
    screen_ = newterm(terminfo, out_, in_);
    ASSERT_NE(screen_, nullptr);
    start_color();
    renderer_ = std::make_unique<PictureRenderer>(fileno(out_), pairs_);
    pc_.display.current = {13, 40, 25};
  }
  void TearDown() override {
    renderer_.reset();
    if (screen_) {
      endwin();
      delscreen(screen_);
    }
    if (out_) std::fclose(out_);
    if (in_) std::fclose(in_);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    unsetenv("COLORTERM");
    if (old_term_.empty()) {
      unsetenv("TERM");
    } else {
      setenv("TERM", old_term_.c_str(), 1);
    }
  }

  // The colour number that shows in the cell at row y, column x.
  int Shown(int y, int x) {
    cchar_t cell;
    mvwin_wch(stdscr, y, x, &cell);
    wchar_t text[CCHARW_MAX + 1];
    attr_t attributes;
    short short_pair;
    int pair = 0;
    getcchar(&cell, text, &attributes, &short_pair, &pair);
    int foreground = 0, background = 0;
    extended_pair_content(pair, &foreground, &background);
    if (text[0] == L' ') return background;
    if (text[0] == L'\u2588') return foreground;
    return foreground == background ? foreground : -1;
  }

  std::string Output() {
    std::fflush(out_);
    std::string bytes;
    std::rewind(out_);
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out_)) > 0) {
      bytes.append(buffer, n);
    }
    return bytes;
  }

  Pc pc_;
  std::string old_term_;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  ColourPairs pairs_;
  std::unique_ptr<PictureRenderer> renderer_;
};

TEST_F(RendererTest, SymbolsGoToTheTerminalAtFourToThreeOnBlack) {
  Start("tmux-256color");  // chafa: 256 colours, no true colour
  ASSERT_EQ(renderer_->output(), PictureOutput::kColours240);
  pc_.frame_buffer.fill(4);
  pc_.colours.SetRegister(4, {63, 0, 0});
  renderer_->Present(pc_);
  std::string out = Output();
  // Columns 7 to 73 of every row hold the picture, pure red (196 of the 256
  // colours); ncurses holds a black screen around and under it.
  for (const char* row_start : {"\x1b[1;7H", "\x1b[13;7H", "\x1b[25;7H"}) {
    EXPECT_NE(out.find(row_start), std::string::npos) << row_start + 1;
  }
  EXPECT_NE(out.find("48;5;196m"), std::string::npos);
  EXPECT_EQ(Shown(12, 40), 16);
  EXPECT_EQ(Shown(12, 5), 16);

  // A register change alone: the new colour, and the cells again.
  std::size_t before = out.size();
  pc_.colours.SetRegister(4, {0, 63, 0});
  renderer_->Present(pc_);
  out = Output();
  EXPECT_NE(out.find("48;5;46m", before), std::string::npos);
  EXPECT_NE(out.find("\x1b[13;7H", before), std::string::npos);
  // The same colours again: nothing is sent.
  before = out.size();
  renderer_->Present(pc_);
  EXPECT_EQ(Output().size(), before);
  // A frame buffer change alone shows too.
  pc_.frame_buffer.fill(5);
  pc_.colours.SetRegister(5, {0, 0, 63});
  renderer_->Present(pc_);
  EXPECT_NE(Output().find("48;5;21m", before), std::string::npos);

  pc_.display.current = {9, 80, 25};
  renderer_->Present(pc_);
  EXPECT_EQ(Shown(12, 40), 16);
  EXPECT_EQ(Shown(0, 0), 16);

  renderer_->LeaveGraphics();
  EXPECT_EQ(Shown(12, 40), 0);  // blank, default colours
}

TEST_F(RendererTest, TrueColourSymbolsAreDirectColourSequences) {
  Start("tmux-256color", "xterm-256color", "truecolor");
  ASSERT_EQ(renderer_->output(), PictureOutput::kTrueColour);
  pc_.frame_buffer.fill(4);
  pc_.colours.SetRegister(4, {63, 32, 0});
  renderer_->Present(pc_);
  const std::string out = Output();
  EXPECT_NE(out.find("48;2;255;129;0m"), std::string::npos);
  // No colour pair was defined for the picture's colours: only the black.
  EXPECT_EQ(Shown(12, 40), 16);
}

TEST_F(RendererTest, TextColoursComeBackAfterAPictureOnFewPairs) {
  // 8 colours and 64 pairs: the text has taken them all before the picture.
  Start("xterm", "xterm");
  ASSERT_EQ(renderer_->output(), PictureOutput::kColours8);
  ASSERT_EQ(COLOR_PAIRS, 64);
  const auto colours_of = [](int pair) {
    int foreground = -1, background = -1;
    extended_pair_content(pair, &foreground, &background);
    return std::pair(foreground, background);
  };
  int text_pairs[64] = {};
  for (int k = 1; k < 64; ++k) {
    text_pairs[k] = pairs_.Get(k % 8, k / 8);
    ASSERT_EQ(colours_of(text_pairs[k]), std::pair(k % 8, k / 8)) << k;
  }
  for (int i = 0; i < kPicturePixels; ++i) {
    pc_.frame_buffer[i] =
        static_cast<std::uint8_t>(i % 320 / 40 + 8 * (i / 320 / 25));
  }
  for (int k = 0; k < 64; ++k) {
    pc_.colours.SetRegister(k, {static_cast<std::uint8_t>(k % 8 * 9),
                                static_cast<std::uint8_t>(k / 8 * 9), 30});
  }
  renderer_->Present(pc_);
  int redefined = 0;
  for (int k = 1; k < 64; ++k) {
    redefined += colours_of(text_pairs[k]) != std::pair(k % 8, k / 8);
  }
  ASSERT_GT(redefined, 0) << "the picture uses pairs the text had";
  renderer_->LeaveGraphics();
  // Whatever pair the text is given now shows the colours it asks for.
  for (int k = 1; k < 64; ++k) {
    const int pair = pairs_.Get(k % 8, k / 8);
    if (pair != 0) {
      EXPECT_EQ(colours_of(pair), std::pair(k % 8, k / 8)) << k;
    }
  }
}

TEST_F(RendererTest, SixelPictureGoesToTheTerminalAndTextRepaintsAll) {
  Start("mlterm");
  ASSERT_EQ(renderer_->output(), PictureOutput::kSixel);
  pc_.frame_buffer.fill(1);
  pc_.colours.SetRegister(1, {63, 63, 0});
  renderer_->Present(pc_);
  std::string out = Output();
  // 24 rows of 16 pixels give 512 x 384 pixels: 64 columns from column 8.
  const auto sixel = out.find("\x1bP");
  ASSERT_NE(sixel, std::string::npos);
  EXPECT_NE(out.rfind("\x1b[1;9H", sixel), std::string::npos);
  // ncurses holds a black screen under the picture.
  EXPECT_EQ(Shown(12, 40), 16);

  // The same picture again: nothing is sent.
  const auto before = out.size();
  renderer_->Present(pc_);
  EXPECT_EQ(Output().size(), before);
  // After ncurses was told to clear the screen (a resize), the picture is
  // sent again although it did not change.
  renderer_->Invalidate();
  renderer_->Present(pc_);
  const auto redrawn = Output().size();
  EXPECT_NE(Output().find("\x1bP", before), std::string::npos);
  // A fade step: a new picture.
  pc_.colours.SetRegister(1, {62, 62, 0});
  renderer_->Present(pc_);
  out = Output();
  EXPECT_NE(out.find("\x1bP", redrawn), std::string::npos);

  renderer_->LeaveGraphics();
  pc_.display.current = {0, 80, 25};
  const auto after_picture = Output().size();
  mvwaddstr(stdscr, 0, 0, "text");
  wrefresh(stdscr);
  // The whole screen is cleared, not only the changed cells sent.
  EXPECT_NE(Output().find("\x1b[H\x1b[2J", after_picture), std::string::npos);
}

}  // namespace
}  // namespace ravinelo

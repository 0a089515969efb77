#include "hosts/terminal/picture_renderer.h"

#include <curses.h>
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>

namespace ravinelo {
namespace {
// A renderer on an ncurses screen of 80 x 25 that writes into a file.
class RendererTest : public testing::Test {
 protected:
  // `term` is what chafa sees, `terminfo` what ncurses uses.
  void Start(const char* term, const char* terminfo = "xterm-256color",
             const char* colorterm = nullptr, const char* columns = "80",
             const char* lines = "25") {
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
    setenv("LINES", lines, 1);
    setenv("COLUMNS", columns, 1);
    // The character set the program gives the terminal where the locale
    // names none.
    std::setlocale(LC_CTYPE, ctype_);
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
  const char* ctype_ = "C.UTF-8";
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
  renderer_->Present(pc_, COLS, LINES);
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
  renderer_->Present(pc_, COLS, LINES);
  out = Output();
  EXPECT_NE(out.find("48;5;46m", before), std::string::npos);
  EXPECT_NE(out.find("\x1b[13;7H", before), std::string::npos);
  // The same colours again: nothing is sent.
  before = out.size();
  renderer_->Present(pc_, COLS, LINES);
  EXPECT_EQ(Output().size(), before);
  // A frame buffer change alone shows too.
  pc_.frame_buffer.fill(5);
  pc_.colours.SetRegister(5, {0, 0, 63});
  renderer_->Present(pc_, COLS, LINES);
  EXPECT_NE(Output().find("48;5;21m", before), std::string::npos);

  pc_.display.current = {9, 80, 25};
  renderer_->Present(pc_, COLS, LINES);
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
  renderer_->Present(pc_, COLS, LINES);
  const std::string out = Output();
  EXPECT_NE(out.find("48;2;255;129;0m"), std::string::npos);
  // No colour pair was defined for the picture's colours: only the black.
  EXPECT_EQ(Shown(12, 40), 16);
}

TEST_F(RendererTest, SymbolsOfAVeryLargeTerminalStopAtThePicturesDetail) {
  // 500 x 150 cells of 8 x 16 pixels: the whole picture would take 400 x 150
  // cells; it takes 160 x 60 in their middle.
  Start("tmux-256color", "xterm-256color", "truecolor", "500", "150");
  ASSERT_EQ(renderer_->output(), PictureOutput::kTrueColour);
  for (int i = 0; i < kPicturePixels; ++i) {
    pc_.frame_buffer[i] = static_cast<std::uint8_t>(i % 7);
  }
  for (int k = 0; k < 7; ++k) {
    pc_.colours.SetRegister(k, {static_cast<std::uint8_t>(9 * k), 20, 40});
  }
  renderer_->Present(pc_, COLS, LINES);
  const std::string out = Output();
  int rows = 0;
  for (int row = 1; row <= 150; ++row) {
    const std::string start = "\x1b[" + std::to_string(row) + ";171H";
    if (out.find(start) != std::string::npos) ++rows;
  }
  EXPECT_EQ(rows, 60);
  EXPECT_NE(out.find("\x1b[46;171H"), std::string::npos);
  EXPECT_NE(out.find("\x1b[105;171H"), std::string::npos);
  // 160 symbols a row: none past column 330.
  const std::size_t row46 = out.find("\x1b[46;171H");
  const std::size_t row47 = out.find("\x1b[47;171H");
  ASSERT_LT(row46, row47);
  std::size_t symbols = 0;
  for (std::size_t i = row46; i < row47; ++i) {
    symbols += static_cast<unsigned char>(out[i]) == 0xE2;  // U+2580...
  }
  EXPECT_LE(symbols, 160u);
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
  renderer_->Present(pc_, COLS, LINES);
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
  renderer_->Present(pc_, COLS, LINES);
  std::string out = Output();
  // 24 rows of 16 pixels give 512 x 384 pixels: 64 columns from column 8.
  const auto sixel = out.find("\x1bP");
  ASSERT_NE(sixel, std::string::npos);
  EXPECT_NE(out.rfind("\x1b[1;9H", sixel), std::string::npos);
  // ncurses holds a black screen under the picture.
  EXPECT_EQ(Shown(12, 40), 16);

  // The same picture again: nothing is sent.
  const auto before = out.size();
  renderer_->Present(pc_, COLS, LINES);
  EXPECT_EQ(Output().size(), before);
  // After ncurses was told to clear the screen (a resize), the picture is
  // sent again although it did not change.
  renderer_->Invalidate();
  renderer_->Present(pc_, COLS, LINES);
  const auto redrawn = Output().size();
  EXPECT_NE(Output().find("\x1bP", before), std::string::npos);
  // A fade step: a new picture.
  pc_.colours.SetRegister(1, {62, 62, 0});
  renderer_->Present(pc_, COLS, LINES);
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

TEST_F(RendererTest, AnswersMoveThePictureOnUnlessTheUserChose) {
  Start("tmux-256color");
  ASSERT_EQ(renderer_->output(), PictureOutput::kColours240);
  pc_.frame_buffer.fill(1);
  pc_.colours.SetRegister(1, {63, 63, 0});
  renderer_->Present(pc_, COLS, LINES);
  // Answers that offer nothing better leave the picture as it is.
  TerminalAnswers answers;
  answers.answered = true;
  renderer_->TakeAnswers(answers);
  std::size_t before = Output().size();
  renderer_->Present(pc_, COLS, LINES);
  EXPECT_EQ(Output().size(), before);
  // Sixel, told late: the same picture again, as sixel.
  answers.sixel = true;
  renderer_->TakeAnswers(answers);
  EXPECT_EQ(renderer_->output(), PictureOutput::kSixel);
  renderer_->Present(pc_, COLS, LINES);
  EXPECT_NE(Output().find("\x1bP", before), std::string::npos);
  // The user's choice stands whatever the terminal says.
  renderer_->set_output(PictureOutput::kColours16);
  answers.kitty = true;
  renderer_->TakeAnswers(answers);
  EXPECT_EQ(renderer_->output(), PictureOutput::kColours16);
}

TEST_F(RendererTest, AnsweredCellSizeShapesThePicture) {
  // The output is a file, which tells no pixel size: 8 x 16 cells are
  // assumed (67 of the 80 columns) until the terminal says its cells are
  // 10 x 25, which makes the 4:3 picture 80 columns by 24 rows.
  Start("tmux-256color");
  pc_.frame_buffer.fill(1);
  pc_.colours.SetRegister(1, {63, 63, 0});
  renderer_->Present(pc_, COLS, LINES);
  std::size_t before = Output().size();
  EXPECT_NE(Output().find("\x1b[1;7H"), std::string::npos);
  TerminalAnswers answers;
  answers.cell_width = 10;
  answers.cell_height = 25;
  renderer_->TakeAnswers(answers);
  renderer_->Present(pc_, COLS, LINES);
  const std::string out = Output();
  EXPECT_NE(out.find("\x1b[1;1H\x1b[", before), std::string::npos);
  EXPECT_NE(out.find("\x1b[24;1H", before), std::string::npos);
  EXPECT_EQ(out.find("\x1b[25;1H", before), std::string::npos);
  EXPECT_EQ(out.find("\x1b[1;7H", before), std::string::npos);
}

TEST_F(RendererTest, Iterm2GetsThePictureAsAPngAtItsOwnSize) {
  Start("tmux-256color");
  renderer_->set_output(PictureOutput::kIterm2);
  for (int i = 0; i < kPicturePixels; ++i) {
    pc_.frame_buffer[i] = static_cast<std::uint8_t>(i % kPictureWidth < 160);
  }
  pc_.colours.SetRegister(0, {0, 0, 63});
  pc_.colours.SetRegister(1, {63, 32, 0});
  renderer_->Present(pc_, COLS, LINES);
  const std::string out = Output();
  // 24 rows of 8 x 16 cells at 4:3: 64 columns from column 9.
  const std::string head =
      "\x1b[1;9H\x1b]1337;File=inline=1;width=64;height=24;"
      "preserveAspectRatio=0:";
  const std::size_t at = out.find(head);
  ASSERT_NE(at, std::string::npos);
  const std::size_t end = out.find('\a', at);
  ASSERT_NE(end, std::string::npos);
  const std::string text = out.substr(at + head.size(), end - at - head.size());
  gsize size = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &size);
  const std::string png(reinterpret_cast<const char*>(bytes), size);
  g_free(bytes);
  // The signature, then IHDR: 320 x 200, 8-bit RGB.
  ASSERT_GT(png.size(), 41u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(png.substr(16, 10),
            std::string("\0\0\x01\x40\0\0\0\xc8\x08\x02", 10));
  // IDAT's rows: a filter byte, then left orange and right blue.
  EXPECT_EQ(png.substr(37, 4), "IDAT");
  const auto length =
      static_cast<uLong>(static_cast<unsigned char>(png[33]) << 24 |
                         static_cast<unsigned char>(png[34]) << 16 |
                         static_cast<unsigned char>(png[35]) << 8 |
                         static_cast<unsigned char>(png[36]));
  std::string rows(kPictureHeight * (1 + 3 * kPictureWidth), '\0');
  uLongf rows_size = rows.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &rows_size,
                       reinterpret_cast<const Bytef*>(png.data() + 41), length),
            Z_OK);
  ASSERT_EQ(rows_size, rows.size());
  const std::size_t last_row = (kPictureHeight - 1) * (1 + 3 * kPictureWidth);
  EXPECT_EQ(rows.substr(last_row, 4), std::string("\0\xff\x81\0", 4));
  EXPECT_EQ(rows.substr(last_row + 1 + 3 * 319, 3), std::string("\0\0\xff", 3));
}

TEST_F(RendererTest, SlowTerminalHasPicturesOfTheFadeLeftOut) {
  Start("tmux-256color", "xterm-256color", "truecolor");
  // A terminal that takes its bytes slowly: a pipe read in small pieces.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_GT(fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096), 0);
  std::atomic<bool> done{false};
  std::thread terminal([&] {
    char block[4096];
    while (true) {
      const ssize_t n = read(pipe_fds[0], block, sizeof block);
      if (n <= 0) break;
      if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  {
    PictureRenderer slow(pipe_fds[1], pairs_);
    for (int i = 0; i < kPicturePixels; ++i) {
      pc_.frame_buffer[i] = static_cast<std::uint8_t>(i % 256);
    }
    const auto colour_pass = [&](int pass) {
      for (int k = 0; k < 256; ++k) {
        pc_.colours.SetRegister(k, {static_cast<std::uint8_t>((k + pass) % 64),
                                    static_cast<std::uint8_t>(k / 4), 9});
      }
    };
    const auto timed_pass = [&](int pass) {
      colour_pass(pass);
      const auto started = std::chrono::steady_clock::now();
      slow.Present(pc_, COLS, LINES);
      return std::chrono::steady_clock::now() - started;
    };
    // Each picture takes its time to go: the terminal takes bytes slowly.
    const auto first = timed_pass(0);
    std::this_thread::sleep_for(first);
    const auto second = timed_pass(1);
    EXPECT_GT(second, std::chrono::milliseconds(5)) << "not sent";
    // At once after it, the next pass's picture is left out ...
    const auto third = timed_pass(2);
    EXPECT_LT(third * 4, second) << "sent";
    // ... and once the terminal has had that time, the latest colours go.
    std::this_thread::sleep_for(second);
    const auto fourth = timed_pass(3);
    EXPECT_GT(fourth, std::chrono::milliseconds(5)) << "not sent";
    done = true;
  }
  close(pipe_fds[1]);
  terminal.join();
  close(pipe_fds[0]);
}

// In a character set without the block symbols (here plain ASCII) the
// picture is spaces in their colours: no byte above 0x7F goes out. In UTF-8
// the same picture takes block symbols.
TEST_F(RendererTest, CharacterSetWithoutBlocksGetsColouredSpaces) {
  for (const char* ctype : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(ctype);
    ctype_ = ctype;
    Start("xterm-256color", "xterm-256color", "truecolor");
    // Edges inside cells: symbols where the set has them.
    for (int i = 0; i < kPicturePixels; ++i) {
      const int x = i % kPictureWidth, y = i / kPictureWidth;
      pc_.frame_buffer[i] = static_cast<std::uint8_t>((x / 5 + y / 11) % 2);
    }
    pc_.colours.SetRegister(1, {63, 40, 0});
    renderer_->Present(pc_, COLS, LINES);
    const std::string out = Output();
    const auto high =
        std::count_if(out.begin(), out.end(), [](char c) { return c & 0x80; });
    EXPECT_EQ(high == 0, std::string(ctype) == "C");
    EXPECT_NE(out.find("48;2;"), std::string::npos) << "colours in 24 bits";
    TearDown();
    screen_ = nullptr;
    out_ = nullptr;
    in_ = nullptr;
  }
}

TEST_F(RendererTest, LinuxConsoleGetsOnlyTheGlyphsAndColoursItHas) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  Start("linux", "linux");
  ASSERT_EQ(renderer_->output(), PictureOutput::kColours16);
  // Edges inside cells in many bright colours: elsewhere chafa takes
  // quadrants and eighths for them.
  for (int i = 0; i < kPicturePixels; ++i) {
    const int x = i % kPictureWidth, y = i / kPictureWidth;
    pc_.frame_buffer[i] = static_cast<std::uint8_t>((x / 5 + y / 11 * 3) % 16);
  }
  for (int k = 0; k < 16; ++k) {
    const auto level = static_cast<std::uint8_t>(k < 8 ? 42 : 63);
    pc_.colours.SetRegister(k, {static_cast<std::uint8_t>(k & 1 ? level : 0),
                                static_cast<std::uint8_t>(k & 2 ? level : 0),
                                static_cast<std::uint8_t>(k & 4 ? level : 0)});
  }
  renderer_->Present(pc_, COLS, LINES);
  const std::string out = Output();
  // Every character outside the escape sequences, and every colour set.
  std::u32string glyphs;
  std::string foregrounds, backgrounds;
  std::mbstate_t state{};
  for (std::size_t i = 0; i < out.size();) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] != '[') {
      // ESC, intermediates, a final byte: ncurses' character set choice
      std::size_t end = i + 1;
      while (end < out.size() && out[end] >= 0x20 && out[end] <= 0x2F) ++end;
      i = end + 1;
      continue;
    }
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) {
        ++end;
      }
      ASSERT_LT(end, out.size());
      if (out[end] == 'm') {
        std::string_view parameters(out.data() + i + 2, end - i - 2);
        while (!parameters.empty()) {
          const std::string_view p = parameters.substr(0, parameters.find(';'));
          if (p.empty() || p == "0" || p == "39" || p == "49") {
            // back to the defaults
          } else if (p.size() == 2 && (p[0] == '3' || p[0] == '9')) {
            foregrounds += std::string(p) + " ";
          } else {
            backgrounds += std::string(p) + " ";
          }
          parameters.remove_prefix(std::min(parameters.size(), p.size() + 1));
        }
      }
      i = end + 1;
      continue;
    }
    wchar_t c = 0;
    const std::size_t n =
        std::mbrtowc(&c, out.data() + i, out.size() - i, &state);
    ASSERT_TRUE(n > 0 && n <= 4) << "at " << i;
    if (c >= 0x20) glyphs += static_cast<char32_t>(c);
    i += n;
  }
  ASSERT_GT(glyphs.size(), 1000u);
  for (const char32_t c : glyphs) {
    EXPECT_NE(std::u32string_view(U" \u2580\u2584\u2588\u258C\u2590").find(c),
              std::u32string_view::npos)
        << std::hex << static_cast<int>(c);
  }
  // 16 foreground colours (30 to 37, bright 90 to 97), 8 background colours.
  EXPECT_NE(foregrounds.find("9"), std::string::npos) << foregrounds;
  for (std::size_t at = 0; at < backgrounds.size(); at += 3) {
    EXPECT_EQ(backgrounds[at], '4') << backgrounds.substr(at, 3);
    EXPECT_LE(backgrounds[at + 1], '7') << backgrounds.substr(at, 3);
  }
}

}  // namespace
}  // namespace ravinelo

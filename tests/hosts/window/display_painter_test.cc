#include "hosts/window/display_painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display.h"

namespace ravinelo {
namespace {

using std::chrono::milliseconds;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface NewSurface(int width, int height) {
  return Surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32,
                                                SDL_PIXELFORMAT_ARGB8888));
}

std::uint32_t PixelAt(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const std::uint32_t*>(
      static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x];
}

constexpr std::uint32_t Argb(int r, int g, int b) {
  return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) |
         std::uint32_t(b);
}

constexpr std::uint32_t kBlack = Argb(0, 0, 0);
constexpr std::uint32_t kLightGrey = Argb(170, 170, 170);
constexpr std::uint32_t kWhite = Argb(255, 255, 255);

// A PC in the 80 x 25 text mode with its default colours, as the program
// runs it after the title.
Pc TextModePc() {
  Pc pc;
  SetDisplayMode(pc, 9);
  SetDisplayMode(pc, 0);
  return pc;
}

// The 16 x 9 pixels of the cell at `row`, `column` (from 1): '#' for
// `ink`, '.' for `paper`, '?' for anything else.
std::vector<std::string> CellPattern(SDL_Surface* s, int row, int column,
                                     std::uint32_t ink, std::uint32_t paper) {
  std::vector<std::string> rows;
  for (int y = 0; y < kCellHeight; ++y) {
    std::string line;
    for (int x = 0; x < kCellWidth; ++x) {
      const std::uint32_t p = PixelAt(s, (column - 1) * kCellWidth + x,
                                      (row - 1) * kCellHeight + y);
      line += p == ink ? '#' : p == paper ? '.' : '?';
    }
    rows.push_back(line);
  }
  return rows;
}

TEST(PaintTextTest, GlyphsOfTheFontWithTheLineDrawingNinthColumn) {
  const struct {
    const char* what;
    std::uint8_t byte;
    std::vector<std::string> pattern;
  } cases[] = {
      {"A",
       'A',
       {".........", ".........", ".........", ".........", "...##....",
        "..#..#...", "..#..#...", ".#....#..", ".#....#..", ".######..",
        ".#....#..", ".#....#..", ".#....#..", ".#....#..", ".........",
        "........."}},
      {"a with diaeresis (0x84)",
       0x84,
       {".........", ".........", "..#..#...", "..#..#...", ".........",
        ".........", "..####...", ".#....#..", "......#..", "..#####..",
        ".#....#..", ".#....#..", ".#...##..", "..###.#..", ".........",
        "........."}},
      // A line-drawing byte: the ninth column repeats the eighth.
      {"horizontal line (0xC4)",
       0xC4,
       {".........", ".........", ".........", ".........", ".........",
        ".........", ".........", "#########", ".........", ".........",
        ".........", ".........", ".........", ".........", ".........",
        "........."}},
      {"full block (0xDB)", 0xDB, std::vector<std::string>(16, "#########")},
      // Outside 0xC0 to 0xDF the ninth column stays background, even where
      // the eighth is lit.
      {"medium shade (0xB1)", 0xB1,
       std::vector<std::string>{
           "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..",
           ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.",
           "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..",
           ".#.#.#.#."}},
  };
  for (const auto& c : cases) {
    Pc pc = TextModePc();
    pc.screen.At(3, 5) = {c.byte, kNormalAttribute};
    Surface s = NewSurface(kTextWidth, kTextHeight);
    PaintDisplay(pc, {}, s.get());
    EXPECT_EQ(CellPattern(s.get(), 3, 5, kLightGrey, kBlack), c.pattern)
        << c.what;
  }
}

TEST(PaintTextTest, AttributesPickTheSixteenColoursAndBlink) {
  const struct {
    std::uint8_t attribute;
    BlinkPhase phase;
    std::uint32_t ink, paper;
  } cases[] = {
      {0x4E, {}, Argb(255, 255, 85), Argb(170, 0, 0)},  // yellow on red
      {0x1F, {}, kWhite, Argb(0, 0, 170)},              // white on blue
      {0x06, {}, Argb(170, 85, 0), kBlack},      // brown, not dark yellow
      {0x78, {}, Argb(85, 85, 85), kLightGrey},  // dark grey on grey
      // Bit 7 blinks the text; the background has only the low three bits.
      {0x8F, {.cursor_on = true, .text_on = true}, kWhite, kBlack},
      {0x8F, {.cursor_on = true, .text_on = false}, kBlack, kBlack},
      {0xF0, {.cursor_on = true, .text_on = true}, kBlack, kLightGrey},
  };
  for (const auto& c : cases) {
    Pc pc = TextModePc();
    pc.screen.At(1, 1) = {0xDB, c.attribute};  // full block: all ink
    pc.screen.At(1, 2) = {' ', c.attribute};   // all paper
    Surface s = NewSurface(kTextWidth, kTextHeight);
    PaintDisplay(pc, c.phase, s.get());
    EXPECT_EQ(PixelAt(s.get(), 4, 8), c.ink) << int{c.attribute};
    EXPECT_EQ(PixelAt(s.get(), kCellWidth + 4, 8), c.paper) << int{c.attribute};
  }
}

TEST(PaintTextTest, CursorShapesBlinkAndStayOnTheScreen) {
  const std::string blank = ".........";
  const std::string lit = "#########";
  const auto rows_lit_from = [&](int first) {
    std::vector<std::string> p(16, blank);
    for (int y = first; y < 16; ++y) p[y] = lit;
    return p;
  };
  const struct {
    const char* what;
    CursorShape shape;
    int column;  // 81 is the line-full state
    bool cursor_on;
    int shown_column;
    std::vector<std::string> pattern;
  } cases[] = {
      {"underline", CursorShape::kUnderline, 7, true, 7, rows_lit_from(14)},
      {"lower half", CursorShape::kLowerHalf, 7, true, 7, rows_lit_from(8)},
      {"off phase", CursorShape::kUnderline, 7, false, 7, rows_lit_from(16)},
      {"hidden", CursorShape::kHidden, 7, true, 7, rows_lit_from(16)},
      {"line-full", CursorShape::kUnderline, 81, true, 80, rows_lit_from(14)},
  };
  for (const auto& c : cases) {
    Pc pc = TextModePc();
    pc.screen.SetCursor(4, c.column);
    pc.screen.set_cursor_shape(c.shape);
    Surface s = NewSurface(kTextWidth, kTextHeight);
    PaintDisplay(pc, {.cursor_on = c.cursor_on, .text_on = true}, s.get());
    EXPECT_EQ(CellPattern(s.get(), 4, c.shown_column, kLightGrey, kBlack),
              c.pattern)
        << c.what;
  }
  // The cursor takes the colour of the cell's foreground.
  Pc pc = TextModePc();
  pc.screen.At(2, 2) = {' ', 0x1E};
  pc.screen.SetCursor(2, 2);
  pc.screen.set_cursor_shape(CursorShape::kUnderline);
  Surface s = NewSurface(kTextWidth, kTextHeight);
  PaintDisplay(pc, {}, s.get());
  EXPECT_EQ(PixelAt(s.get(), kCellWidth + 3, kCellHeight + 15),
            Argb(255, 255, 85));
  EXPECT_EQ(PixelAt(s.get(), kCellWidth + 3, kCellHeight + 13),
            Argb(0, 0, 170));
}

TEST(BlinkPhaseTest, CursorEveryEightFramesTextEverySixteen) {
  const struct {
    int ms;
    bool cursor_on, text_on;
    int until_change_ms;
  } cases[] = {
      // 70 frames a second: frame 8 begins at 114.3 ms, 16 at 228.6 ms.
      {0, true, true, 115},     {114, true, true, 1},
      {115, false, true, 114},  {228, false, true, 1},
      {229, true, false, 114},  {342, true, false, 1},
      {343, false, false, 115}, {458, true, true, 114},
  };
  for (const auto& c : cases) {
    const BlinkPhase phase = BlinkPhaseAt(milliseconds(c.ms));
    EXPECT_EQ(phase.cursor_on, c.cursor_on) << c.ms;
    EXPECT_EQ(phase.text_on, c.text_on) << c.ms;
    EXPECT_EQ(UntilBlinkChange(milliseconds(c.ms)).count(), c.until_change_ms)
        << c.ms;
  }
}

TEST(PaintGraphicsTest, ModeThirteenThroughTheRegistersModeNineBlack) {
  Pc pc;
  SetDisplayMode(pc, 13);
  pc.frame_buffer[20 * 320 + 10] = 5;
  pc.frame_buffer[199 * 320 + 319] = 200;
  pc.colours.SetRegister(5, {63, 0, 31});
  pc.frame_buffer[64000] = 5;  // past the picture: not shown
  EXPECT_EQ(DisplaySize(pc).x, 320);
  EXPECT_EQ(DisplaySize(pc).y, 200);
  Surface s = NewSurface(kTextWidth, kTextHeight);
  PaintDisplay(pc, {}, s.get());
  EXPECT_EQ(PixelAt(s.get(), 10, 20), Argb(255, 0, 125));
  EXPECT_EQ(PixelAt(s.get(), 319, 199), Argb(32, 32, 64));  // (8, 8, 16)
  EXPECT_EQ(PixelAt(s.get(), 0, 0), kBlack);

  SetDisplayMode(pc, 9);
  EXPECT_EQ(DisplaySize(pc).x, 640);
  EXPECT_EQ(DisplaySize(pc).y, 350);
  SDL_FillRect(s.get(), nullptr, kWhite);
  PaintDisplay(pc, {}, s.get());
  EXPECT_EQ(PixelAt(s.get(), 0, 0), kBlack);
  EXPECT_EQ(PixelAt(s.get(), 639, 349), kBlack);
}

TEST(BlinksTest, OnlyAVisibleCursorOrABlinkingCellNeedsRedrawing) {
  Pc pc = TextModePc();
  EXPECT_FALSE(Blinks(pc));
  pc.screen.set_cursor_shape(CursorShape::kLowerHalf);
  EXPECT_TRUE(Blinks(pc));
  pc.screen.set_cursor_shape(CursorShape::kHidden);
  pc.screen.At(25, 80).attribute = 0x87;
  EXPECT_TRUE(Blinks(pc));
  SetDisplayMode(pc, 13);
  pc.screen.set_cursor_shape(CursorShape::kUnderline);
  EXPECT_FALSE(Blinks(pc));
}

// The title picture scaled onto a plain surface.
class ScalerTest : public ::testing::Test {
 protected:
  // Columns of the picture alternate between two colours, the hardest case
  // for sharpness; rows 100 to 199 are another pair.
  void SetUp() override {
    SetDisplayMode(pc_, 13);
    pc_.colours.SetRegister(1, {63, 0, 0});
    pc_.colours.SetRegister(2, {0, 0, 63});
    pc_.colours.SetRegister(3, {63, 63, 63});
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        pc_.frame_buffer[y * 320 + x] =
            static_cast<std::uint8_t>(y < 100 ? 1 + x % 2 : (x % 2 ? 3 : 0));
      }
    }
    picture_ = NewSurface(kTextWidth, kTextHeight);
    PaintDisplay(pc_, {}, picture_.get());
  }

  Surface Scale(int width, int height) {
    Surface out = NewSurface(width, height);
    SDL_FillRect(out.get(), nullptr, Argb(0, 255, 0));
    scaler_.Draw(picture_.get(), 320, 200, out.get());
    return out;
  }

  Pc pc_;
  Surface picture_;
  DisplayScaler scaler_;  // one for all sizes: its weights follow the size
};

TEST_F(ScalerTest, FourToThreeCentredWithSharpPixels) {
  const struct {
    int width, height;
    SDL_Rect fit;
  } cases[] = {
      {1000, 700, {33, 0, 933, 700}},  // wide window: bars left and right
      {640, 800, {0, 160, 640, 480}},  // tall window: bars above and below
      {1280, 960, {0, 0, 1280, 960}},  // exactly 4:3
      {330, 250, {0, 1, 330, 248}},    // about the picture's own size
  };
  for (const auto& c : cases) {
    Surface out = Scale(c.width, c.height);
    SDL_Surface* s = out.get();
    // Black around the picture, the picture's colours inside its rectangle.
    if (c.fit.x > 0) {
      EXPECT_EQ(PixelAt(s, c.fit.x - 1, c.height / 2), kBlack) << c.width;
      EXPECT_EQ(PixelAt(s, c.fit.x + c.fit.w, c.height / 2), kBlack);
    }
    if (c.fit.y > 0) {
      EXPECT_EQ(PixelAt(s, c.width / 2, c.fit.y - 1), kBlack) << c.width;
      EXPECT_EQ(PixelAt(s, c.width / 2, c.fit.y + c.fit.h), kBlack);
    }
    EXPECT_NE(PixelAt(s, c.fit.x, c.fit.y), kBlack) << c.width;
    EXPECT_NE(PixelAt(s, c.fit.x + c.fit.w - 1, c.fit.y + c.fit.h - 1), kBlack)
        << c.width;

    // Sharp: along a row, every output pixel whose centre falls in the
    // middle half of a picture pixel has that pixel's colour exactly, and
    // there is at most one blended output pixel for each edge between two
    // picture pixels (one in a row where a picture pixel is two or more
    // output pixels wide).
    const double scale = double(c.fit.w) / 320;
    const int y = c.fit.y + c.fit.h / 4;  // in the red and blue rows
    int blends_in_a_row = 0;
    int blends = 0;
    for (int x = 0; x < c.fit.w; ++x) {
      const std::uint32_t p = PixelAt(s, c.fit.x + x, y);
      const double source = (x + 0.5) / scale;
      const int source_x = static_cast<int>(source);
      const double within = source - source_x;
      const std::uint32_t expected =
          source_x % 2 ? Argb(0, 0, 255) : Argb(255, 0, 0);
      if (within > 0.25 && within < 0.75) {
        ASSERT_EQ(p, expected) << c.width << " x " << x;
      }
      const bool pure = p == Argb(255, 0, 0) || p == Argb(0, 0, 255);
      blends_in_a_row = pure ? 0 : blends_in_a_row + 1;
      blends += pure ? 0 : 1;
      if (scale >= 2) {
        ASSERT_LE(blends_in_a_row, 1) << c.width << " x " << x;
      }
    }
    EXPECT_LE(blends, 319) << c.width;
  }
}

TEST_F(ScalerTest, RedrawingABandOfRowsGivesWhatAWholeDrawGives) {
  Surface band = NewSurface(1000, 700);
  scaler_.Draw(picture_.get(), 320, 200, band.get());
  // Rows 120 to 129 of the picture change; only they are drawn again.
  for (int y = 120; y < 130; ++y) {
    for (int x = 0; x < 320; ++x) pc_.frame_buffer[y * 320 + x] = 2;
  }
  PaintDisplay(pc_, {}, picture_.get());
  const SDL_Rect drawn =
      scaler_.Draw(picture_.get(), 320, 200, band.get(), 120, 130);
  // 3.5 output rows for each picture row, and at most one more at each edge.
  EXPECT_EQ(drawn.x, 33);
  EXPECT_EQ(drawn.w, 933);
  EXPECT_GE(drawn.y, 120 * 7 / 2 - 1);
  EXPECT_LE(drawn.y + drawn.h, 130 * 7 / 2 + 1);
  EXPECT_LT(drawn.h, 40);

  Surface whole = NewSurface(1000, 700);
  DisplayScaler fresh;
  fresh.Draw(picture_.get(), 320, 200, whole.get());
  for (int y = 0; y < 700; ++y) {
    for (int x = 0; x < 1000; ++x) {
      ASSERT_EQ(PixelAt(band.get(), x, y), PixelAt(whole.get(), x, y))
          << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace ravinelo

#include "hosts/display/display_painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hosts/display/font/vga_font.h"
#include "hosts/display/test_images.h"
#include "runtime/display.h"

namespace ravinelo {
namespace {

using std::chrono::milliseconds;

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
std::vector<std::string> CellPattern(const PixelImage& s, int row, int column,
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

// All 256 glyphs on one screen, compared pixel for pixel with the font
// table as the build reads it from the VGA BIOS: the eight columns of the
// glyph, and the ninth that repeats the eighth for the line-drawing bytes
// 0xC0 to 0xDF only.
TEST(PaintTextTest, EveryGlyphIsTheVgaFontsWithTheLineDrawingNinthColumn) {
  const VgaFontSearch font = FindVgaFontInFile(RAVINELO_VGA_BIOS);
  ASSERT_TRUE(font.found) << RAVINELO_VGA_BIOS << ": " << font.error;
  Pc pc = TextModePc();
  const auto cell_of = [](int byte) {
    return std::pair{byte / 64 + 1, byte % 64 + 1};  // rows 1 to 4
  };
  for (int b = 0; b < 256; ++b) {
    const auto [row, column] = cell_of(b);
    pc.screen.Put(row, column,
                  {static_cast<std::uint8_t>(b), kNormalAttribute});
  }
  Surface s = NewSurface(kTextWidth, kTextHeight);
  PaintDisplay(pc, {}, s.get());
  int differing_pixels = 0;
  std::vector<int> differing_glyphs;
  for (int b = 0; b < 256; ++b) {
    const auto [row, column] = cell_of(b);
    const std::vector<std::string> shown =
        CellPattern(s.get(), row, column, kLightGrey, kBlack);
    int differing = 0;
    for (int y = 0; y < kCellHeight; ++y) {
      const unsigned bits = font.glyphs[b][y];
      for (int x = 0; x < kCellWidth; ++x) {
        const bool ninth = b >= 0xC0 && b <= 0xDF;
        const bool on =
            x < 8 ? (bits >> (7 - x)) & 1 : ninth && (bits & 1) != 0;
        if (shown[y][x] != (on ? '#' : '.')) ++differing;
      }
    }
    differing_pixels += differing;
    if (differing > 0) differing_glyphs.push_back(b);
  }
  EXPECT_EQ(differing_pixels, 0);
  EXPECT_TRUE(differing_glyphs.empty())
      << differing_glyphs.size() << " glyphs differ, the first 0x" << std::hex
      << differing_glyphs.front();
  // The ninth column at work: the horizontal line joins its neighbour, the
  // medium shade (outside 0xC0 to 0xDF) does not.
  EXPECT_EQ(CellPattern(s.get(), cell_of(0xC4).first, cell_of(0xC4).second,
                        kLightGrey, kBlack)[7],
            "#########");
  EXPECT_EQ(CellPattern(s.get(), cell_of(0xB1).first, cell_of(0xB1).second,
                        kLightGrey, kBlack)[0],
            ".#.#.#.#.");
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
    pc.screen.Put(1, 1, {0xDB, c.attribute});  // full block: all ink
    pc.screen.Put(1, 2, {' ', c.attribute});   // all paper
    Surface s = NewSurface(kTextWidth, kTextHeight);
    PaintDisplay(pc, c.phase, s.get());
    EXPECT_EQ(PixelAt(s.get(), 4, 8), c.ink) << int{c.attribute};
    EXPECT_EQ(PixelAt(s.get(), kCellWidth + 4, 8), c.paper) << int{c.attribute};
  }
}

TEST(PaintTextTest, CursorShapesBlinkAndStayOnTheScreen) {
  // The cursor covers the glyph's eight columns, not the ninth.
  const std::string blank = ".........";
  const std::string lit = "########.";
  const auto rows_lit = [&](int first, int end) {
    std::vector<std::string> p(16, blank);
    for (int y = first; y < end; ++y) p[y] = lit;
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
      // Scan lines 13 and 14 of the 16, as the VGA sets the cursor.
      {"underline", CursorShape::kUnderline, 7, true, 7, rows_lit(13, 15)},
      {"lower half", CursorShape::kLowerHalf, 7, true, 7, rows_lit(8, 16)},
      {"off phase", CursorShape::kUnderline, 7, false, 7, rows_lit(0, 0)},
      {"hidden", CursorShape::kHidden, 7, true, 7, rows_lit(0, 0)},
      {"line-full", CursorShape::kUnderline, 81, true, 80, rows_lit(13, 15)},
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
  pc.screen.Put(2, 2, {' ', 0x1E});
  pc.screen.SetCursor(2, 2);
  pc.screen.set_cursor_shape(CursorShape::kUnderline);
  Surface s = NewSurface(kTextWidth, kTextHeight);
  PaintDisplay(pc, {}, s.get());
  EXPECT_EQ(PixelAt(s.get(), kCellWidth + 3, kCellHeight + 14),
            Argb(255, 255, 85));
  EXPECT_EQ(PixelAt(s.get(), kCellWidth + 3, kCellHeight + 15),
            Argb(0, 0, 170));
}

TEST(BlinkPhaseTest, CursorEveryEightFramesTextEverySixteenAtTheVgaRate) {
  const struct {
    int ms;
    bool cursor_on, text_on;
    int until_change_ms;
  } cases[] = {
      // 70.0866 frames a second: frame 8 begins at 114.1 ms, 16 at 228.3 ms.
      {0, true, true, 115},
      {114, true, true, 1},
      {115, false, true, 114},
      {228, false, true, 1},
      {229, true, false, 114},
      {342, true, false, 1},
      {343, false, false, 114},
      {457, true, true, 114},
      // After 100 s the VGA's clock is 8.7 frames ahead of a 70 Hz one:
      // frame 7008, which a 70 Hz clock reaches only at 100.11 s.
      {100000, true, true, 105},
      {100105, false, true, 114},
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
  EXPECT_EQ(DisplaySize(pc).w, 320);
  EXPECT_EQ(DisplaySize(pc).h, 200);
  Surface s = NewSurface(kTextWidth, kTextHeight);
  PaintDisplay(pc, {}, s.get());
  EXPECT_EQ(PixelAt(s.get(), 10, 20), Argb(255, 0, 125));
  EXPECT_EQ(PixelAt(s.get(), 319, 199), Argb(32, 32, 64));  // (8, 8, 16)
  EXPECT_EQ(PixelAt(s.get(), 0, 0), kBlack);

  SetDisplayMode(pc, 9);
  EXPECT_EQ(DisplaySize(pc).w, 640);
  EXPECT_EQ(DisplaySize(pc).h, 350);
  FillPixels(s.get(), kWhite);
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
  pc.screen.Put(25, 80, {' ', 0x87});
  EXPECT_TRUE(Blinks(pc));
  SetDisplayMode(pc, 13);
  pc.screen.set_cursor_shape(CursorShape::kUnderline);
  EXPECT_FALSE(Blinks(pc));
}

}  // namespace
}  // namespace ravinelo

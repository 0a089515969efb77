#include "hosts/terminal/symbol_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravinelo {
namespace {

// A shape drawn as 8 rows of 8 characters, 'X' for the foreground.
std::uint64_t Drawn(const char* (&rows)[8]) {
  std::uint64_t shape = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (rows[y][x] == 'X') shape |= std::uint64_t{1} << (8 * y + x);
    }
  }
  return shape;
}

TEST(SymbolShapeTest, BlockElementsCoverTheirEighthsAndQuadrants) {
  struct Case {
    char32_t symbol;
    const char* rows[8];
  };
  const Case cases[] = {
      {U' ',
       {"........", "........", "........", "........", "........", "........",
        "........", "........"}},
      {U'▀',
       {"XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "........", "........",
        "........", "........"}},
      {U'▁',
       {"........", "........", "........", "........", "........", "........",
        "........", "XXXXXXXX"}},
      {U'▆',
       {"........", "........", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX",
        "XXXXXXXX", "XXXXXXXX"}},
      {U'█',
       {"XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX",
        "XXXXXXXX", "XXXXXXXX"}},
      {U'▉',
       {"XXXXXXX.", "XXXXXXX.", "XXXXXXX.", "XXXXXXX.", "XXXXXXX.", "XXXXXXX.",
        "XXXXXXX.", "XXXXXXX."}},
      {U'▏',
       {"X.......", "X.......", "X.......", "X.......", "X.......", "X.......",
        "X.......", "X......."}},
      {U'▐',
       {"....XXXX", "....XXXX", "....XXXX", "....XXXX", "....XXXX", "....XXXX",
        "....XXXX", "....XXXX"}},
      {U'▔',
       {"XXXXXXXX", "........", "........", "........", "........", "........",
        "........", "........"}},
      {U'▕',
       {".......X", ".......X", ".......X", ".......X", ".......X", ".......X",
        ".......X", ".......X"}},
      {U'▖',
       {"........", "........", "........", "........", "XXXX....", "XXXX....",
        "XXXX....", "XXXX...."}},
      {U'▚',
       {"XXXX....", "XXXX....", "XXXX....", "XXXX....", "....XXXX", "....XXXX",
        "....XXXX", "....XXXX"}},
      {U'▟',
       {"....XXXX", "....XXXX", "....XXXX", "....XXXX", "XXXXXXXX", "XXXXXXXX",
        "XXXXXXXX", "XXXXXXXX"}},
      // A shade is no whole part of a cell: not one of the symbols.
      {U'▒',
       {"........", "........", "........", "........", "........", "........",
        "........", "........"}},
  };
  for (const Case& c : cases) {
    const char* rows[8];
    for (int y = 0; y < 8; ++y) rows[y] = c.rows[y];
    EXPECT_EQ(SymbolShape(c.symbol), Drawn(rows))
        << "U+" << std::hex << static_cast<unsigned>(c.symbol);
  }
}

TEST(SymbolShapeTest, EverySymbolOfTheSetButTheSpaceHasAShape) {
  for (const auto& [first, last] : kBlockSymbolRanges) {
    for (char32_t symbol = first; symbol <= last; ++symbol) {
      if (symbol == U' ') continue;
      EXPECT_NE(SymbolShape(symbol), 0u)
          << "U+" << std::hex << static_cast<unsigned>(symbol);
    }
  }
}

class SymbolLayoutTest : public ::testing::Test {
 protected:
  // Pixels with x < `edge` in register 1, the rest in register 0.
  void SplitAt(int edge) {
    for (int y = 0; y < kPictureHeight; ++y) {
      for (int x = 0; x < kPictureWidth; ++x) {
        pixels_[y * kPictureWidth + x] = x < edge ? 1 : 0;
      }
    }
  }
  std::vector<CellColours> ColoursOf(const SymbolLayout& layout) {
    std::vector<CellColours> cells;
    layout.Colours(colours_, cells);
    return cells;
  }

  FrameBuffer pixels_{};
  ColourRegisters colours_;
};

TEST_F(SymbolLayoutTest, EachColourIsThePixelsBehindItsSide) {
  colours_.SetRegister(0, {0, 0, 63});  // blue
  colours_.SetRegister(1, {63, 0, 0});  // red
  SplitAt(80);
  // Two cells of 160 pixels: the first's left half is red.
  const SymbolLayout layout(pixels_, 2, 1, {U'▌', U' '});
  const auto cells = ColoursOf(layout);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].foreground, (Rgb8{255, 0, 0}));
  EXPECT_EQ(cells[0].background, (Rgb8{0, 0, 255}));
  // A space has no foreground of its own; it takes the background.
  EXPECT_EQ(cells[1].background, (Rgb8{0, 0, 255}));
  EXPECT_EQ(cells[1].foreground, cells[1].background);
}

TEST_F(SymbolLayoutTest, AColourIsTheMeanByAreaWithPixelsSharedByCells) {
  colours_.SetRegister(0, {0, 0, 0});
  colours_.SetRegister(1, {63, 63, 63});
  const struct {
    int edge, columns;
    std::vector<std::uint8_t> greys;  // background of each cell
  } cases[] = {
      {160, 1, {128}},  // half white: 127.5 rounds up
      // Three cells of 106 2/3 pixels: the second holds a third of the
      // white pixel 106, 1/320 of its area: 0.8 of 255.
      {107, 3, {255, 1, 0}},
      {320, 7, {255, 255, 255, 255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    SplitAt(c.edge);
    const SymbolLayout layout(
        pixels_, c.columns, 1,
        std::vector<char32_t>(static_cast<std::size_t>(c.columns), U' '));
    const auto cells = ColoursOf(layout);
    ASSERT_EQ(cells.size(), c.greys.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(cells[i].background, (Rgb8{c.greys[i], c.greys[i], c.greys[i]}))
          << "edge " << c.edge << ", cell " << i;
    }
  }
}

TEST_F(SymbolLayoutTest, NewColoursNeedNoNewLayout) {
  colours_.SetRegister(1, {63, 0, 0});
  SplitAt(160);
  const SymbolLayout layout(pixels_, 300, 100,
                            std::vector<char32_t>(300 * 100, U'▀'));
  colours_.SetRegister(1, {0, 63, 0});
  const auto cells = ColoursOf(layout);
  EXPECT_EQ(cells[0].foreground, (Rgb8{0, 255, 0}));
  EXPECT_EQ(cells[299].foreground, (Rgb8{0, 0, 0}));
}

TEST_F(SymbolLayoutTest, SymbolsOfTheWrongCountGiveAnEmptyLayout) {
  const SymbolLayout layout(pixels_, 3, 2, {U' '});
  EXPECT_EQ(layout.columns(), 0);
  EXPECT_TRUE(ColoursOf(layout).empty());
}

}  // namespace
}  // namespace ravinelo

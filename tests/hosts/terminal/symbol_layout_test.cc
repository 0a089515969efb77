#include "hosts/symbols/symbol_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A terminal that shows only three greys, each component as the nearest.
Rgb8 ThreeGreys(const Rgb8& c) {
  const auto grey = [](std::uint8_t v) {
    return static_cast<std::uint8_t>(v < 50 ? 0 : v < 150 ? 100 : 200);
  };
  return {grey(c.red), grey(c.green), grey(c.blue)};
}

Rgb8 AsItIs(const Rgb8& c) { return c; }

TEST(PaletteSymbolsTest, TheSplitIsChosenForTheColoursShown) {
  // One cell over the picture: grey 60 above, 141 below down to the last
  // eighth, which is 250. In true colour the upper half is the best split;
  // with three greys it shows 100 and 200, where the last eighth apart
  // shows 100 and 200 nearer the pixels.
  FrameBuffer pixels{};
  for (int y = 0; y < kPictureHeight; ++y) {
    const std::uint8_t k = y < 100 ? 1 : y < 175 ? 2 : 3;
    std::fill_n(pixels.begin() + y * kPictureWidth, kPictureWidth, k);
  }
  ColourRegisters colours;
  colours.SetRegister(1, {15, 15, 15});
  colours.SetRegister(2, {35, 35, 35});
  colours.SetRegister(3, {62, 62, 62});
  const std::vector<char32_t> candidates = {U' ', U'▀', U'▁'};
  const struct {
    Rgb8 (*shown)(const Rgb8&);
    char32_t expected;
  } cases[] = {{AsItIs, U'▀'}, {ThreeGreys, U'▁'}};
  for (const auto& c : cases) {
    EXPECT_EQ(ChoosePaletteSymbols(pixels, colours, 1, 1, candidates, c.shown),
              std::vector<char32_t>{c.expected});
  }
  // Every cell gets a symbol; no cells, no symbols.
  EXPECT_EQ(
      ChoosePaletteSymbols(pixels, colours, 3, 2, candidates, AsItIs).size(),
      6u);
  EXPECT_TRUE(
      ChoosePaletteSymbols(pixels, colours, 0, 2, candidates, AsItIs).empty());
}

}  // namespace
}  // namespace ravinelo

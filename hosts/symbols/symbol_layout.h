// The mode-13 picture as Unicode block symbols, split into what depends only
// on the pixels and the size (the symbol of each cell, chosen once, and
// which pixels lie behind its two colours) and what a change of the colour
// registers alone changes (the two colours).
//
// Each cell of a picture of `columns` x `rows` cells covers its share of the
// 320 x 200 pixels, divided into 8 x 8 parts; the symbol's shape says which
// parts are its foreground. A colour is the mean, by area, of the pixels
// behind it, so a pass of the fade costs a weighted sum per cell and nothing
// else.
#ifndef RAVINELO_HOSTS_SYMBOLS_SYMBOL_LAYOUT_H_
#define RAVINELO_HOSTS_SYMBOLS_SYMBOL_LAYOUT_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "pc/pc.h"

namespace ravinelo {

// The symbols a picture is drawn with, as ranges of code points: the space
// and the block elements whose shapes are whole eighths and quadrants of a
// cell (the shades are left out: their shape is a texture).
inline constexpr std::pair<char32_t, char32_t> kBlockSymbolRanges[] = {
    {U' ', U' '}, {U'\u2580', U'\u2590'}, {U'\u2594', U'\u259F'}};

// The foreground of `symbol` in an 8 x 8 grid, bit y * 8 + x (row y from the
// top, column x from the left); 0 for a symbol without one (the space) and
// for any symbol outside kBlockSymbolRanges.
std::uint64_t SymbolShape(char32_t symbol);

struct Rgb8 {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb8&) const = default;
};

struct CellColours {
  Rgb8 foreground, background;
  bool operator==(const CellColours&) const = default;
};

// The symbol of each cell of a picture of `columns` x `rows` cells, for a
// terminal that shows a colour as `shown` makes it (the nearest of its
// palette): of `candidates`, the one whose two colours, the means of the
// pixels behind them as the terminal shows them, come nearest those pixels.
// A split that is best in true colour often gives two means the palette
// shows alike, where another would show two of its colours.
// A large picture's rows are chosen by a few threads at once: `shown` is
// called from all of them.
std::vector<char32_t> ChoosePaletteSymbols(
    const FrameBuffer& pixels, const ColourRegisters& colours, int columns,
    int rows, const std::vector<char32_t>& candidates,
    Rgb8 (*shown)(const Rgb8&));

class SymbolLayout {
 public:
  SymbolLayout() = default;
  // `symbols` holds columns x rows symbols, row by row from the top.
  SymbolLayout(const FrameBuffer& pixels, int columns, int rows,
               std::vector<char32_t> symbols);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  char32_t Symbol(int x, int y) const { return symbols_[y * columns_ + x]; }

  // The two colours of every cell through `colours`, row by row.
  void Colours(const ColourRegisters& colours,
               std::vector<CellColours>& cells) const;

 private:
  // A register's share of a colour: the register in the low 8 bits, the
  // area above them (a cell's whole area fits in 24 bits).
  using Weight = std::uint32_t;
  // The pixels behind one colour of one cell: the next `count` weights, out
  // of `total`. The mixes follow each other in weights_, cell by cell.
  struct Mix {
    std::uint32_t count = 0;
    std::uint32_t total = 0;
  };

  int columns_ = 0;
  int rows_ = 0;
  std::vector<char32_t> symbols_;
  std::vector<Mix> mixes_;  // foreground and background of each cell
  std::vector<Weight> weights_;
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_SYMBOLS_SYMBOL_LAYOUT_H_

// The PC's 80 x 25 text screen: character cells with attributes, the cursor
// and its shape. Pure state; how it is drawn is the host's business. Each
// row counts the changes written to it (reads count nothing), so that a host
// draws again only the rows whose count differs from the one it drew.
#ifndef RAVINELO_PC_TEXT_SCREEN_H_
#define RAVINELO_PC_TEXT_SCREEN_H_

#include <array>
#include <cstdint>

namespace ravinelo {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr std::uint8_t kNormalAttribute = 7;  // light grey on black

struct Cell {
  std::uint8_t byte = ' ';
  std::uint8_t attribute = kNormalAttribute;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape { kHidden, kUnderline, kLowerHalf };

class TextScreen {
 public:
  // Rows and columns count from 1.
  const Cell& At(int row, int column) const {
    return cells_[row - 1][column - 1];
  }
  // Writes `cell` at `row`, `column`; a cell that changes marks its row.
  void Put(int row, int column, Cell cell) {
    Cell& at = cells_[row - 1][column - 1];
    if (at == cell) return;
    at = cell;
    ++changes_[row - 1];
  }

  // Fills every cell with a space in attribute 7.
  void Clear();
  // Moves rows first + 1 .. last up by one and blanks row `last`.
  void ScrollUp(int first, int last);

  int cursor_row() const { return cursor_row_; }
  // 1 to columns() + 1; columns() + 1 is the line-full state.
  int cursor_column() const { return cursor_column_; }
  void SetCursor(int row, int column) {
    cursor_row_ = row;
    cursor_column_ = column;
  }

  CursorShape cursor_shape() const { return cursor_shape_; }
  void set_cursor_shape(CursorShape shape) { cursor_shape_ = shape; }

  // Text grid width: 80, or 40 in the 40-column text mode. A new width
  // changes every row.
  int columns() const { return columns_; }
  void set_columns(int columns);

  // The number of changes written to row `row` so far (from 1).
  std::uint32_t changes(int row) const { return changes_[row - 1]; }

 private:
  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_{};
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  CursorShape cursor_shape_ = CursorShape::kHidden;
  int columns_ = kScreenColumns;
  std::array<std::uint32_t, kScreenRows> changes_{};
};

}  // namespace ravinelo

#endif  // RAVINELO_PC_TEXT_SCREEN_H_

/*
 * Blanks the cell grid, or scrolls rows first to last, counted from 1, inclusive.
 */
#include "platform/pc/text_screen.h"

namespace ravinelo {

void TextScreen::Clear() {
  for (auto& row : cells_) row.fill(Cell{});
}

void TextScreen::ScrollUp(int first, int last) {
  for (int row = first; row < last; ++row) cells_[row - 1] = cells_[row];
  cells_[last - 1].fill(Cell{});
}

}  // namespace ravinelo

/*
 * Whole-row edits that also raise the change count of each row they touch.
 */
#include "pc/text_screen.h"

namespace ravinelo {

void TextScreen::Clear() {
  for (auto& row : cells_) row.fill(Cell{});
  for (auto& count : changes_) ++count;
}

void TextScreen::ScrollUp(int first, int last) {
  // Going downwards, each row is copied before the next step overwrites it.
  for (int row = first; row < last; ++row) cells_[row - 1] = cells_[row];
  cells_[last - 1].fill(Cell{});
  for (int row = first; row <= last; ++row) ++changes_[row - 1];
}

void TextScreen::set_columns(int columns) {
  if (columns == columns_) return;
  columns_ = columns;
  for (auto& count : changes_) ++count;
}

}  // namespace ravinelo

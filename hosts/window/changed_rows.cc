/*
 * Keeps a copy of the PC state last painted and compares the present state with it to find the
 * band to repaint. The checks run from the broadest to the narrowest: mode, colours, picture, then
 * text cells and cursor. Take must follow each painting, or later comparisons use a stale copy.
 */
#include "hosts/window/changed_rows.h"

#include <algorithm>

#include "pc/picture.h"

namespace ravinelo {

void ShownDisplay::Take(const Pc& pc, BlinkPhase now) {
  valid = true;
  mode = pc.display.current;
  screen = pc.screen;
  for (int k = 0; k < 256; ++k) colours[k] = pc.colours.Register(k);
  // Copied in mode 13 alone; a mode change returns all rows before an old buffer could be
  // compared.
  if (mode.mode == 13) frame_buffer = pc.frame_buffer;
  phase = now;
}

PixelRows ChangedRows(const ShownDisplay& shown, const Pc& pc,
                      BlinkPhase phase) {
  if (!shown.valid || pc.display.current != shown.mode) return kAllRows;
  const int mode = pc.display.current.mode;
  // The text modes show 16 colours through registers 0 to 63.
  const int registers = mode == 13 ? 256 : 64;
  for (int k = 0; k < registers; ++k) {
    if (pc.colours.Register(k) != shown.colours[k]) return kAllRows;
  }
  if (mode == 13) {
    const bool same =
        std::equal(pc.frame_buffer.begin(),
                   pc.frame_buffer.begin() + kPictureWidth * kPictureHeight,
                   shown.frame_buffer.begin());
    return same ? PixelRows{} : kAllRows;
  }
  if (mode != 0) return {};
  const TextScreen& now = pc.screen;
  const TextScreen& before = shown.screen;
  // The column count sets the cell width, so a change moves glyphs in every row.
  if (now.columns() != before.columns()) return kAllRows;
  PixelRows rows;
  const auto add = [&](int text_row) {
    text_row = std::clamp(text_row, 1, kScreenRows);
    // An inverted start lets the first row set both ends; with 16-line cells, rows 3 and 5 give 32
    // to 80, row 4 included.
    if (rows.empty()) rows = {kTextHeight, 0};
    rows.first = std::min(rows.first, (text_row - 1) * kCellHeight);
    rows.end = std::max(rows.end, text_row * kCellHeight);
  };
  const bool cursor_changed = now.cursor_row() != before.cursor_row() ||
                              now.cursor_column() != before.cursor_column() ||
                              now.cursor_shape() != before.cursor_shape();
  if (cursor_changed || (phase.cursor_on != shown.phase.cursor_on &&
                         now.cursor_shape() != CursorShape::kHidden)) {
    // The old row needs repainting to erase the cursor, the new one to draw it.
    if (before.cursor_shape() != CursorShape::kHidden) {
      add(before.cursor_row());
    }
    if (now.cursor_shape() != CursorShape::kHidden) add(now.cursor_row());
  }
  const bool text_blinked = phase.text_on != shown.phase.text_on;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = now.At(row, column);
      // Unchanged cells with the blink bit still look different once the text phase flips.
      if (cell != before.At(row, column) ||
          (text_blinked && (cell.attribute & 0x80))) {
        add(row);
        break;
      }
    }
  }
  return rows;
}

}  // namespace ravinelo

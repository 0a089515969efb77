/*
 * Narrows a repaint to the pixel rows that differ from what was last painted. Take records the
 * PC's change counts, cursor and blink phase, and ChangedRows compares that record with the
 * present state without altering either. The record must match what was really painted, or a later
 * comparison misses changes.
 */
#include "hosts/display/changed_rows.h"

#include <algorithm>

namespace ravinelo {

void ShownDisplay::Take(const Pc& pc, BlinkPhase now) {
  valid = true;
  mode = pc.display.current;
  const TextScreen& screen = pc.screen;
  columns = screen.columns();
  for (int row = 1; row <= kScreenRows; ++row) {
    row_changes[row - 1] = screen.changes(row);
  }
  colour_changes = pc.colours.changes();
  frame_buffer_changes = pc.frame_buffer_changes;
  cursor_row = screen.cursor_row();
  cursor_column = screen.cursor_column();
  cursor_shape = screen.cursor_shape();
  phase = now;
}

PixelRows ChangedRows(const ShownDisplay& shown, const Pc& pc,
                      BlinkPhase phase) {
  // Without a record, or after a change of mode or colours, any pixel may differ, so no band is
  // worked out.
  if (!shown.valid || pc.display.current != shown.mode ||
      pc.colours.changes() != shown.colour_changes) {
    return kAllRows;
  }
  const int mode = pc.display.current.mode;
  if (mode == 13) {
    return pc.frame_buffer_changes == shown.frame_buffer_changes ? PixelRows{}
                                                                 : kAllRows;
  }
  // The painter fills mode 9 with one fixed colour, so nothing there can change after the first
  // paint.
  if (mode != 0) return {};
  const TextScreen& now = pc.screen;
  if (now.columns() != shown.columns) return kAllRows;
  PixelRows rows;
  const auto add = [&](int text_row) {
    text_row = std::clamp(text_row, 1, kScreenRows);
    // Starts the band inverted so that min and max take the first row's bounds. With 16-line
    // cells, text rows 3 and 5 give [32, 80), row 4 included.
    if (rows.empty()) rows = {kTextHeight, 0};
    rows.first = std::min(rows.first, (text_row - 1) * kCellHeight);
    rows.end = std::max(rows.end, text_row * kCellHeight);
  };
  const bool cursor_changed = now.cursor_row() != shown.cursor_row ||
                              now.cursor_column() != shown.cursor_column ||
                              now.cursor_shape() != shown.cursor_shape;
  if (cursor_changed || (phase.cursor_on != shown.phase.cursor_on &&
                         now.cursor_shape() != CursorShape::kHidden)) {
    // The old row is repainted to erase the cursor, the new one to draw it.
    if (shown.cursor_shape != CursorShape::kHidden) add(shown.cursor_row);
    if (now.cursor_shape() != CursorShape::kHidden) add(now.cursor_row());
  }
  const bool text_blinked = phase.text_on != shown.phase.text_on;
  for (int row = 1; row <= kScreenRows; ++row) {
    if (now.changes(row) != shown.row_changes[row - 1]) {
      add(row);
      continue;
    }
    if (!text_blinked) continue;
    for (int column = 1; column <= kScreenColumns; ++column) {
      // Bit 0x80 marks a blinking cell; one is enough to repaint its row.
      if (now.At(row, column).attribute & 0x80) {
        add(row);
        break;
      }
    }
  }
  return rows;
}

}  // namespace ravinelo

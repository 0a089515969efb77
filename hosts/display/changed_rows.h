// Which of the display's pixel rows have changed since the window showed the
// PC, read from the changes the PC counts where it is written, so that a
// typed character or a cursor blink repaints one text row instead of the
// whole screen.
#ifndef RAVINELO_HOSTS_DISPLAY_CHANGED_ROWS_H_
#define RAVINELO_HOSTS_DISPLAY_CHANGED_ROWS_H_

#include <array>
#include <cstdint>
#include <limits>

#include "hosts/display/display_painter.h"
#include "pc/pc.h"

namespace ravinelo {

// A band of the display's pixel rows, [first, end).
struct PixelRows {
  int first = 0, end = 0;
  bool empty() const { return end <= first; }
  bool operator==(const PixelRows&) const = default;
};
inline constexpr PixelRows kAllRows{0, std::numeric_limits<int>::max()};

// What the window shows: the PC's change counts, its mode and its cursor as
// they were when it was painted last.
struct ShownDisplay {
  bool valid = false;  // nothing painted yet
  DisplayMode mode;
  int columns = kScreenColumns;
  std::array<std::uint32_t, kScreenRows> row_changes{};
  std::uint32_t colour_changes = 0;
  std::uint32_t frame_buffer_changes = 0;
  int cursor_row = 1;
  int cursor_column = 1;
  CursorShape cursor_shape = CursorShape::kHidden;
  BlinkPhase phase;

  void Take(const Pc& pc, BlinkPhase now);
};

// All rows unless only text cells, the cursor or the blink phase changed in
// the text mode; then the band from the first to the last text row touched
// (the cursor's old and new rows included). Empty when nothing changed.
PixelRows ChangedRows(const ShownDisplay& shown, const Pc& pc,
                      BlinkPhase phase);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_DISPLAY_CHANGED_ROWS_H_

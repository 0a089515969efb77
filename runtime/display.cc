#include "runtime/display.h"

#include <algorithm>

#include "pc/default_palette.h"
#include "runtime/stops.h"

namespace ravinelo {
namespace {

constexpr int kTextRows = 25;

// The text grid of `mode` when it is set while `current` is in force: 40
// columns in mode 13, 80 in mode 9, and in mode 0 the width of the mode in
// force (40 only when that has 40 columns).
DisplayMode ModeWithGrid(int mode, const DisplayMode& current) {
  switch (mode) {
    case 13:
      return {13, 40, kTextRows};
    case 9:
      return {9, 80, kTextRows};
    default:
      return {0, current.text_columns == 40 ? 40 : 80, kTextRows};
  }
}

void LoadDefaultColours(Pc& pc, int mode) {
  if (mode == 13) {
    for (int k = 0; k < 256; ++k) {
      pc.colours.SetRegister(k, kMode13DefaultColours[k]);
    }
  } else {
    for (int k = 0; k < 64; ++k) {
      pc.colours.SetRegister(k, kSixteenColourModeDefaultColours[k]);
    }
  }
}

// What the adapter does when it enters a hardware mode: the display memory is
// cleared, the cursor goes home and the mode's default colours are loaded.
void SwitchHardwareMode(Pc& pc, const DisplayMode& target) {
  pc.frame_buffer.fill(0);
  ++pc.frame_buffer_changes;
  pc.screen.Clear();
  pc.screen.SetCursor(1, 1);
  LoadDefaultColours(pc, target.mode);
  pc.display.current = target;
  pc.screen.set_columns(target.text_columns);
}

}  // namespace

void RecordStartMode(Pc& pc) {
  pc.display.at_start = pc.display.current;
  pc.display.cursor_shape_at_start = pc.screen.cursor_shape();
}

void SetDisplayMode(Pc& pc, int mode, const std::source_location& where) {
  if (mode == pc.display.current.mode) return;
  // The emulated adapter provides every mode the program uses.
  if (mode != 0 && mode != 9 && mode != 13) {
    FatalError(error::kIllegalFunctionCall, where);
  }
  SwitchHardwareMode(pc, ModeWithGrid(mode, pc.display.current));
}

void RestoreStartMode(Pc& pc) {
  const DisplayMode& start = pc.display.at_start;
  if (pc.display.current != start) {
    SwitchHardwareMode(pc, start);
  } else {
    LoadDefaultColours(pc, start.mode);
  }
  pc.screen.set_cursor_shape(pc.display.cursor_shape_at_start);
}

}  // namespace ravinelo

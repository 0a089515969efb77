// Paints the PC's display as the adapter showed it, at its own pixel size:
// the text screen as 80 x 25 cells of 9 x 16 pixels (720 x 400), mode 13 as
// the 320 x 200 frame buffer through the colour registers, mode 9 as a black
// 640 x 350 screen.
#ifndef RAVINELO_HOSTS_DISPLAY_DISPLAY_PAINTER_H_
#define RAVINELO_HOSTS_DISPLAY_DISPLAY_PAINTER_H_

#include <chrono>
#include <cstdint>
#include <limits>

#include "hosts/display/pixel_image.h"
#include "pc/pc.h"

namespace ravinelo {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kTextWidth = kScreenColumns * kCellWidth;  // 720
inline constexpr int kTextHeight = kScreenRows * kCellHeight;   // 400

// The adapter's blinking, on its frame clock of 70.086 frames a second
// (the 28.322 MHz dot clock over 900 x 449 dots a frame): the cursor turns
// on and off every 8 frames, text with attribute bit 7 every 16 frames.
struct BlinkPhase {
  bool cursor_on = true;
  bool text_on = true;
  bool operator==(const BlinkPhase&) const = default;
};
BlinkPhase BlinkPhaseAt(std::chrono::milliseconds since_start);
// How long after `since_start` the cursor's phase next changes (the text's
// changes with every second of those).
std::chrono::milliseconds UntilBlinkChange(
    std::chrono::milliseconds since_start);

// Whether the display as `pc` holds it changes with the blink phase: a
// visible cursor, or a cell with attribute bit 7, on the text screen.
bool Blinks(const Pc& pc);

// The display's own size in pixels in the mode in force.
PixelSize DisplaySize(const Pc& pc);

// Paints the display into `image`, which is at least DisplaySize(pc) large,
// from its top left. In the text mode only the
// text rows that touch pixel rows [first_row, end_row) are painted.
void PaintDisplay(const Pc& pc, BlinkPhase phase, const PixelImage& image,
                  int first_row = 0,
                  int end_row = std::numeric_limits<int>::max());

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_DISPLAY_DISPLAY_PAINTER_H_

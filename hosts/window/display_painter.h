// Paints the PC's display as the adapter showed it, at its own pixel size:
// the text screen as 80 x 25 cells of 9 x 16 pixels (720 x 400), mode 13 as
// the 320 x 200 frame buffer through the colour registers, mode 9 as a black
// 640 x 350 screen. Then shows that picture at the monitor's 4:3 shape,
// sharp at any size.
#ifndef RAVINELO_HOSTS_WINDOW_DISPLAY_PAINTER_H_
#define RAVINELO_HOSTS_WINDOW_DISPLAY_PAINTER_H_

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

#include "pc/pc.h"

namespace ravinelo {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kTextWidth = kScreenColumns * kCellWidth;  // 720
inline constexpr int kTextHeight = kScreenRows * kCellHeight;   // 400

// The adapter's blinking: the cursor turns on and off every 8 frames, text
// with attribute bit 7 every 16 frames, at its 70 frames a second.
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
SDL_Point DisplaySize(const Pc& pc);

// Paints the display into `surface`, which is SDL_PIXELFORMAT_ARGB8888 and at
// least DisplaySize(pc) large, from its top left.
void PaintDisplay(const Pc& pc, BlinkPhase phase, SDL_Surface* surface);

// Shows a painted display on a surface (the window's): centred at 4:3, black
// around it. As if the picture were first enlarged by whole numbers of
// pixels (the smallest that reach the target size) and then reduced
// smoothly to the exact size, so that each pixel's edge blurs over at most
// one output pixel. The weights of each output column and row are worked out
// once per size.
class DisplayScaler {
 public:
  // Draws the top-left `width` x `height` pixels of `picture` (ARGB8888)
  // onto `out`, a 32-bit surface with the colour in its low 24 bits (ARGB8888
  // or RGB888), locked by the caller where it must be. Where the last call
  // drew the whole picture at this size onto the same `out`, only the output
  // rows that show source rows [first_row, end_row) are drawn again; the rest
  // is left as it is. Returns the rectangle of `out` that was drawn.
  SDL_Rect Draw(const SDL_Surface* picture, int width, int height,
                SDL_Surface* out, int first_row = 0,
                int end_row = std::numeric_limits<int>::max());

 private:
  // Output pixel i shows source pixel `first` mixed with `first` + 1 by
  // `weight` of 256.
  struct Tap {
    int first = 0;
    int weight = 0;
  };
  static std::vector<Tap> Taps(int source, int target);

  int width_ = 0, height_ = 0;  // what the taps were made for
  int target_width_ = 0, target_height_ = 0;
  std::vector<Tap> columns_, rows_;
  std::vector<std::uint32_t> row_cache_[2];
  int cached_source_row_[2] = {-1, -1};
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOW_DISPLAY_PAINTER_H_

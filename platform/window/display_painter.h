// Paints the PC's display as the adapter showed it, at its own pixel size:
// the text screen as 80 x 25 cells of 9 x 16 pixels (720 x 400), mode 13 as
// the 320 x 200 frame buffer through the colour registers, mode 9 as a black
// 640 x 350 screen. Then shows that picture at the monitor's 4:3 shape,
// sharp at any size.
#ifndef RAVINELO_PLATFORM_WINDOW_DISPLAY_PAINTER_H_
#define RAVINELO_PLATFORM_WINDOW_DISPLAY_PAINTER_H_

#include <SDL.h>

#include <chrono>

#include "platform/pc/pc.h"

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

// Shows a painted display through an SDL renderer: centred at 4:3 in the
// renderer's output, black around it. The picture is first enlarged by whole
// numbers of pixels (the smallest that reach the output size) and then
// reduced smoothly to the exact size, so each pixel's edge blurs over at most
// one output pixel.
class DisplayScaler {
 public:
  explicit DisplayScaler(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~DisplayScaler();
  DisplayScaler(const DisplayScaler&) = delete;
  DisplayScaler& operator=(const DisplayScaler&) = delete;

  // Draws the top-left `width` x `height` pixels of `picture` into the
  // renderer's output (not yet presented). False when the renderer failed.
  bool Draw(SDL_Surface* picture, int width, int height);

 private:
  // Makes `texture` a texture of `width` x `height` with `access`, anew when
  // its size differs.
  bool Ensure(SDL_Texture*& texture, int access, int width, int height);

  SDL_Renderer* renderer_;
  SDL_Texture* source_ = nullptr;    // the display at its own size
  SDL_Texture* enlarged_ = nullptr;  // enlarged by whole numbers
};

}  // namespace ravinelo

#endif  // RAVINELO_PLATFORM_WINDOW_DISPLAY_PAINTER_H_

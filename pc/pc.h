// The emulated PC the whole program runs against: text screen, keyboard
// queue, colour registers, graphics frame buffer and display mode.
#ifndef RAVINELO_PC_PC_H_
#define RAVINELO_PC_PC_H_

#include <array>
#include <cstdint>

#include "pc/colour_registers.h"
#include "pc/key_queue.h"
#include "pc/text_screen.h"

namespace ravinelo {

inline constexpr std::size_t kFrameBufferSize = 65536;
inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;

// The 65536-byte graphics window at segment 0xA000.
using FrameBuffer = std::array<std::uint8_t, kFrameBufferSize>;

struct DisplayMode {
  int mode = 0;           // 0 text, 9 640x350x16, 13 320x200x256
  int text_columns = 80;  // text grid
  int text_rows = 25;
  bool operator==(const DisplayMode&) const = default;
};

struct DisplayState {
  DisplayMode current;
  DisplayMode at_start;  // recorded when the program starts
  CursorShape cursor_shape_at_start = CursorShape::kUnderline;
};

struct Pc {
  TextScreen screen;
  KeyQueue keys;
  ColourRegisters colours;
  FrameBuffer frame_buffer{};
  // The number of writes to frame_buffer so far. Whoever writes it counts
  // the write here, as the text screen and the colour registers count
  // theirs, so that a host shows the picture again only when it has moved.
  std::uint32_t frame_buffer_changes = 0;
  DisplayState display;
};

}  // namespace ravinelo

#endif  // RAVINELO_PC_PC_H_

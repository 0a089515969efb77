#include "hosts/display/display_painter.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "hosts/display/glyphs.h"
#include "pc/default_palette.h"
#include "pc/picture.h"

namespace ravinelo {
namespace {

// The frame clock: 28,322,000 dots a second, 900 x 449 dots a frame.
constexpr std::int64_t kDotsPerMillisecond = 28322;
constexpr std::int64_t kDotsPerFrame = 900 * 449;
constexpr int kCursorBlinkFrames = 8;
constexpr int kTextBlinkFrames = 16;

// The cursor's scan lines within a cell, [first, end) from the top, as the
// adapter sets them for the 16-line cell: an underline on lines 13 and 14,
// the insert mode's block on the lower half.
constexpr int kUnderlineFirstRow = 13;
constexpr int kUnderlineEndRow = 15;
constexpr int kLowerHalfFirstRow = kCellHeight / 2;
constexpr int kLowerHalfEndRow = kCellHeight;

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::int64_t FrameAt(std::chrono::milliseconds t) {
  return std::max<std::int64_t>(t.count(), 0) * kDotsPerMillisecond /
         kDotsPerFrame;
}

std::uint32_t Argb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return kOpaque | (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) |
         blue;
}

std::uint32_t RegisterArgb(const ColourRegisters& colours, int k) {
  const Rgb6& c = colours.Register(k);
  return Argb(Component8(c.red), Component8(c.green), Component8(c.blue));
}

// The line-drawing bytes, whose ninth pixel column repeats the eighth so that
// their lines join from cell to cell.
bool ExtendsToNinthColumn(std::uint8_t byte) {
  return byte >= 0xC0 && byte <= 0xDF;
}

void PaintText(const Pc& pc, BlinkPhase phase, const PixelImage& image,
               int first_row, int end_row) {
  // The 16 colours as the attribute controller's palette registers pick
  // them from the colour registers.
  std::array<std::uint32_t, 16> colour;
  for (int c = 0; c < 16; ++c) {
    colour[c] = RegisterArgb(pc.colours, kSixteenColourPaletteRegisters[c]);
  }
  const TextScreen& screen = pc.screen;
  const int columns = std::clamp(screen.columns(), 1, kScreenColumns);
  // In the 40-column mode every pixel is twice as wide.
  const int stretch = kScreenColumns / columns;
  const int cell_width = kCellWidth * stretch;
  const int first_text_row = std::max(first_row, 0) / kCellHeight + 1;
  const int last_text_row =
      end_row >= kTextHeight ? kScreenRows : (end_row - 1) / kCellHeight + 1;
  for (int row = first_text_row; row <= last_text_row; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = screen.At(row, column);
      const GlyphBitmap& glyph = kGlyphBitmaps[cell.byte];
      const std::uint32_t background = colour[(cell.attribute >> 4) & 0x07];
      const bool hidden = (cell.attribute & 0x80) && !phase.text_on;
      const std::uint32_t foreground =
          hidden ? background : colour[cell.attribute & 0x0F];
      const bool ninth = ExtendsToNinthColumn(cell.byte);
      for (int y = 0; y < kCellHeight; ++y) {
        std::uint32_t* out =
            image.Row((row - 1) * kCellHeight + y) + (column - 1) * cell_width;
        const unsigned bits = glyph[y];
        for (int x = 0; x < kCellWidth; ++x) {
          const bool on =
              x < kGlyphWidth ? (bits >> (7 - x)) & 1 : ninth && (bits & 1);
          for (int s = 0; s < stretch; ++s) {
            *out++ = on ? foreground : background;
          }
        }
      }
    }
  }
  if (screen.cursor_shape() == CursorShape::kHidden || !phase.cursor_on) {
    return;
  }
  // The cursor in the cell's foreground colour, over the glyph's eight
  // columns (the ninth stays as it is); in the line-full state it stays in
  // the last column.
  const int row = std::clamp(screen.cursor_row(), 1, kScreenRows);
  if (row < first_text_row || row > last_text_row) return;
  const int column = std::clamp(screen.cursor_column(), 1, columns);
  const std::uint32_t ink = colour[screen.At(row, column).attribute & 0x0F];
  const bool block = screen.cursor_shape() == CursorShape::kLowerHalf;
  const int first = block ? kLowerHalfFirstRow : kUnderlineFirstRow;
  const int end = block ? kLowerHalfEndRow : kUnderlineEndRow;
  for (int y = first; y < end; ++y) {
    std::uint32_t* out =
        image.Row((row - 1) * kCellHeight + y) + (column - 1) * cell_width;
    std::fill(out, out + kGlyphWidth * stretch, ink);
  }
}

void PaintPicture(const Pc& pc, const PixelImage& image) {
  std::array<std::uint32_t, 256> colour;
  for (int k = 0; k < 256; ++k) colour[k] = RegisterArgb(pc.colours, k);
  for (int y = 0; y < kPictureHeight; ++y) {
    std::uint32_t* out = image.Row(y);
    const std::uint8_t* in = pc.frame_buffer.data() + y * kPictureWidth;
    for (int x = 0; x < kPictureWidth; ++x) out[x] = colour[in[x]];
  }
}

}  // namespace

BlinkPhase BlinkPhaseAt(std::chrono::milliseconds since_start) {
  const std::int64_t frame = FrameAt(since_start);
  return {.cursor_on = (frame / kCursorBlinkFrames) % 2 == 0,
          .text_on = (frame / kTextBlinkFrames) % 2 == 0};
}

std::chrono::milliseconds UntilBlinkChange(
    std::chrono::milliseconds since_start) {
  const std::int64_t next =
      (FrameAt(since_start) / kCursorBlinkFrames + 1) * kCursorBlinkFrames;
  // The first whole millisecond at or after that frame begins.
  const std::int64_t at_ms =
      (next * kDotsPerFrame + kDotsPerMillisecond - 1) / kDotsPerMillisecond;
  return std::chrono::milliseconds(
      std::max<std::int64_t>(at_ms - since_start.count(), 1));
}

bool Blinks(const Pc& pc) {
  if (pc.display.current.mode != 0) return false;
  if (pc.screen.cursor_shape() != CursorShape::kHidden) return true;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= pc.screen.columns(); ++column) {
      if (pc.screen.At(row, column).attribute & 0x80) return true;
    }
  }
  return false;
}

PixelSize DisplaySize(const Pc& pc) {
  switch (pc.display.current.mode) {
    case 13:
      return {kPictureWidth, kPictureHeight};
    case 9:
      return {640, 350};
    default:
      return {kTextWidth, kTextHeight};
  }
}

void PaintDisplay(const Pc& pc, BlinkPhase phase, const PixelImage& image,
                  int first_row, int end_row) {
  switch (pc.display.current.mode) {
    case 13:
      PaintPicture(pc, image);
      break;
    case 9:
      FillPixels(image, {0, 0, 640, 350}, kOpaque);
      break;
    default:
      PaintText(pc, phase, image, first_row, end_row);
      break;
  }
}

}  // namespace ravinelo

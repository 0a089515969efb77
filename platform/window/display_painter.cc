/*
 * Turns the emulated PC's display state into ARGB pixels and puts them on an SDL renderer.
 * PaintDisplay chooses a painter by the mode in force and writes into the caller's surface;
 * DisplayScaler::Draw then uploads that surface and fits it to the output, both at the size
 * DisplaySize gives. The blink functions keep no state: they work from the time or display passed
 * in, so a caller can wait until the next change.
 */
#include "platform/window/display_painter.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/pc/default_palette.h"
#include "platform/pc/picture.h"
#include "platform/window/glyphs.h"

namespace ravinelo {
namespace {

constexpr int kFramesPerSecond = 70;
constexpr int kCursorBlinkFrames = 8;
constexpr int kTextBlinkFrames = 16;

// Cursor rows within a cell, from the top.
constexpr int kUnderlineFirstRow = 14;
constexpr int kLowerHalfFirstRow = kCellHeight / 2;

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Rounds down to a whole frame, and a negative time counts as frame 0: 114 ms gives 7 and 115 ms
// gives 8.
std::int64_t FrameAt(std::chrono::milliseconds t) {
  return std::max<std::int64_t>(t.count(), 0) * kFramesPerSecond / 1000;
}

std::uint32_t Argb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return kOpaque | (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) |
         blue;
}

std::uint32_t RegisterArgb(const ColourRegisters& colours, int k) {
  const Rgb6& c = colours.Register(k);
  return Argb(Component8(c.red), Component8(c.green), Component8(c.blue));
}

// The pitch is in bytes and may exceed the visible width, so the row offset is added before the
// cast to 32-bit pixels.
std::uint32_t* Row(SDL_Surface* surface, int y) {
  return reinterpret_cast<std::uint32_t*>(
      static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
}

// The line-drawing bytes, whose ninth pixel column repeats the eighth so that
// their lines join from cell to cell.
bool ExtendsToNinthColumn(std::uint8_t byte) {
  return byte >= 0xC0 && byte <= 0xDF;
}

void PaintText(const Pc& pc, BlinkPhase phase, SDL_Surface* surface) {
  // The 16 colours as the attribute controller's palette registers pick
  // them from the colour registers.
  std::array<std::uint32_t, 16> colour;
  for (int c = 0; c < 16; ++c) {
    colour[c] = RegisterArgb(pc.colours, kSixteenColourPaletteRegisters[c]);
  }
  const TextScreen& screen = pc.screen;
  // At least 1, because the next step divides by it, and at most the grid's width. 40 columns give
  // a stretch of 2 and cells 18 pixels wide, so the picture stays 720 pixels wide.
  const int columns = std::clamp(screen.columns(), 1, kScreenColumns);
  // In the 40-column mode every pixel is twice as wide.
  const int stretch = kScreenColumns / columns;
  const int cell_width = kCellWidth * stretch;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = screen.At(row, column);
      const GlyphBitmap& glyph = kGlyphBitmaps[cell.byte];
      // Only three bits choose the background, since bit 7 means blinking. Attribute 0x9E is
      // colour 14 on colour 1, and blinks.
      const std::uint32_t background = colour[(cell.attribute >> 4) & 0x07];
      const bool hidden = (cell.attribute & 0x80) && !phase.text_on;
      const std::uint32_t foreground =
          hidden ? background : colour[cell.attribute & 0x0F];
      const bool ninth = ExtendsToNinthColumn(cell.byte);
      for (int y = 0; y < kCellHeight; ++y) {
        std::uint32_t* out = Row(surface, (row - 1) * kCellHeight + y) +
                             (column - 1) * cell_width;
        const unsigned bits = glyph[y];
        for (int x = 0; x < kCellWidth; ++x) {
          // Bit 7 is the leftmost pixel. Beyond the glyph's own columns the pixel is background,
          // unless the byte is a line-drawing one, which repeats bit 0.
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
  // The cursor in the cell's foreground colour; in the line-full state it
  // stays in the last column.
  const int row = std::clamp(screen.cursor_row(), 1, kScreenRows);
  const int column = std::clamp(screen.cursor_column(), 1, columns);
  // Taken from the attribute without the blink test, so the cursor stays visible on a cell whose
  // text is in its hidden phase.
  const std::uint32_t ink = colour[screen.At(row, column).attribute & 0x0F];
  const int first = screen.cursor_shape() == CursorShape::kLowerHalf
                        ? kLowerHalfFirstRow
                        : kUnderlineFirstRow;
  for (int y = first; y < kCellHeight; ++y) {
    std::uint32_t* out =
        Row(surface, (row - 1) * kCellHeight + y) + (column - 1) * cell_width;
    std::fill(out, out + cell_width, ink);
  }
}

void PaintPicture(const Pc& pc, SDL_Surface* surface) {
  std::array<std::uint32_t, 256> colour;
  for (int k = 0; k < 256; ++k) colour[k] = RegisterArgb(pc.colours, k);
  for (int y = 0; y < kPictureHeight; ++y) {
    std::uint32_t* out = Row(surface, y);
    const std::uint8_t* in = pc.frame_buffer.data() + y * kPictureWidth;
    for (int x = 0; x < kPictureWidth; ++x) out[x] = colour[in[x]];
  }
}

}  // namespace

BlinkPhase BlinkPhaseAt(std::chrono::milliseconds since_start) {
  const std::int64_t frame = FrameAt(since_start);
  // Both phases start on. At 200 ms the frame is 14, so the cursor is off (14 / 8 is 1, odd) while
  // the text is still on (14 / 16 is 0).
  return {.cursor_on = (frame / kCursorBlinkFrames) % 2 == 0,
          .text_on = (frame / kTextBlinkFrames) % 2 == 0};
}

std::chrono::milliseconds UntilBlinkChange(
    std::chrono::milliseconds since_start) {
  // From time 0 the next change is frame 8, which begins at 114.3 ms; rounding up gives 115.
  // Waking at 114 would still find frame 7 and the old phase.
  const std::int64_t next =
      (FrameAt(since_start) / kCursorBlinkFrames + 1) * kCursorBlinkFrames;
  // The first whole millisecond at or after that frame begins.
  const std::int64_t at_ms =
      (next * 1000 + kFramesPerSecond - 1) / kFramesPerSecond;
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

SDL_Point DisplaySize(const Pc& pc) {
  switch (pc.display.current.mode) {
    case 13:
      return {kPictureWidth, kPictureHeight};
    case 9:
      return {640, 350};
    default:
      return {kTextWidth, kTextHeight};
  }
}

void PaintDisplay(const Pc& pc, BlinkPhase phase, SDL_Surface* surface) {
  switch (pc.display.current.mode) {
    case 13:
      PaintPicture(pc, surface);
      break;
    case 9: {
      // The surface may be larger than the display, so the fill is kept to the mode's own area.
      const SDL_Rect all{0, 0, 640, 350};
      SDL_FillRect(surface, &all, kOpaque);
      break;
    }
    default:
      PaintText(pc, phase, surface);
      break;
  }
}

// ---- Scaling ------------------------------------------------------------

DisplayScaler::~DisplayScaler() {
  // The renderer is not owned, but it must outlive this object: SDL_DestroyRenderer frees the
  // renderer's textures as well.
  if (source_ != nullptr) SDL_DestroyTexture(source_);
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
}

bool DisplayScaler::Ensure(SDL_Texture*& texture, int access, int width,
                           int height) {
  if (texture != nullptr) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    // Only the size is compared, so a given slot must be asked for with the same access each time.
    // A failed creation leaves null, and the next call tries again.
    if (w == width && h == height) return true;
    SDL_DestroyTexture(texture);
  }
  texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access,
                              width, height);
  return texture != nullptr;
}

bool DisplayScaler::Draw(SDL_Surface* picture, int width, int height) {
  int output_width = 0, output_height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &output_width, &output_height) !=
      0) {
    return false;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const CellRect fit = FitPicture(output_width, output_height, 1, 1);
  // An empty area leaves nothing to show and is not a renderer failure.
  if (fit.columns <= 0 || fit.rows <= 0) return true;
  if (!Ensure(source_, SDL_TEXTUREACCESS_STREAMING, width, height)) {
    return false;
  }
  SDL_UpdateTexture(source_, nullptr, picture->pixels, picture->pitch);
  // Set on each call, because the fallback below may have left this texture on linear scaling,
  // which would blur the enlargement.
  SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
  const SDL_Rect target{fit.left, fit.top, fit.columns, fit.rows};

  // Whole-number factors that reach the target size, within what the
  // renderer can hold.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  const int max_width =
      info.max_texture_width > 0 ? info.max_texture_width : 8192;
  const int max_height =
      info.max_texture_height > 0 ? info.max_texture_height : 8192;
  // Rounds up to reach the target: for 320 x 200 shown at 1000 x 750 both factors are 4, giving
  // 1280 x 800 to reduce. At 1600 x 1200 they are 5 and 6, which is exact.
  const int x_factor = std::clamp((fit.columns + width - 1) / width, 1,
                                  std::max(max_width / width, 1));
  const int y_factor = std::clamp((fit.rows + height - 1) / height, 1,
                                  std::max(max_height / height, 1));
  const bool exact =
      x_factor * width == fit.columns && y_factor * height == fit.rows;
  if (exact || !SDL_RenderTargetSupported(renderer_) ||
      !Ensure(enlarged_, SDL_TEXTUREACCESS_TARGET, x_factor * width,
              y_factor * height)) {
    // Whole-number sizes need no smoothing; a renderer without target
    // textures gets the plain smooth scaling.
    SDL_SetTextureScaleMode(source_,
                            exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    return SDL_RenderCopy(renderer_, source_, nullptr, &target) == 0;
  }
  SDL_SetRenderTarget(renderer_, enlarged_);
  const bool enlarged =
      SDL_RenderCopy(renderer_, source_, nullptr, nullptr) == 0;
  // Done before the result is checked, so that a failed copy does not leave later drawing aimed at
  // the texture.
  SDL_SetRenderTarget(renderer_, nullptr);
  if (!enlarged) return false;
  SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
  return SDL_RenderCopy(renderer_, enlarged_, nullptr, &target) == 0;
}

}  // namespace ravinelo

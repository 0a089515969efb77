/*
 * Turns the PC's display state into opaque ARGB pixels and scales them onto an output surface.
 * Painting and scaling are separate steps: PaintDisplay writes one pixel per adapter pixel for the
 * mode in force, and DisplayScaler::Draw stretches that picture with weights it keeps between
 * calls. DisplaySize gives the extent that PaintDisplay fills, so their mode cases must stay in
 * step. Blinking holds no state here: the phase is worked out from the elapsed time and passed in,
 * and UntilBlinkChange tells how long a painted phase stays good.
 */
#include "hosts/window/display_painter.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "hosts/window/glyphs.h"
#include "pc/default_palette.h"
#include "pc/picture.h"

namespace ravinelo {
namespace {

constexpr int kFramesPerSecond = 70;
constexpr int kCursorBlinkFrames = 8;
constexpr int kTextBlinkFrames = 16;

// Cursor rows within a cell, from the top.
constexpr int kUnderlineFirstRow = 14;
constexpr int kLowerHalfFirstRow = kCellHeight / 2;

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Negative times count as frame 0, and a part of a frame is dropped: 100 ms is frame 7, and 200 ms
// is frame 14.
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

// The pitch is in bytes and may exceed the width in pixels, so the row offset is added before the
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

// Each cell is painted in full, background and glyph together, so nothing of an earlier picture
// shows through the cells. The cursor comes last because it overwrites part of a finished cell.
void PaintText(const Pc& pc, BlinkPhase phase, SDL_Surface* surface) {
  // The 16 colours as the attribute controller's palette registers pick
  // them from the colour registers.
  std::array<std::uint32_t, 16> colour;
  for (int c = 0; c < 16; ++c) {
    colour[c] = RegisterArgb(pc.colours, kSixteenColourPaletteRegisters[c]);
  }
  const TextScreen& screen = pc.screen;
  // The clamp keeps the division below from dividing by zero and the painting within 80 columns.
  // With 40 columns the stretch is 2 and a cell is 18 pixels wide, so a row is still 720.
  const int columns = std::clamp(screen.columns(), 1, kScreenColumns);
  // In the 40-column mode every pixel is twice as wide.
  const int stretch = kScreenColumns / columns;
  const int cell_width = kCellWidth * stretch;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = screen.At(row, column);
      const GlyphBitmap& glyph = kGlyphBitmaps[cell.byte];
      // Bit 7 of the attribute is the blink bit, which leaves three bits for the background.
      // Attribute 0x9E is colour 14 on colour 1, blinking.
      const std::uint32_t background = colour[(cell.attribute >> 4) & 0x07];
      // In the off phase a blinking glyph is drawn in its own background colour, which hides it
      // without a separate path through the pixel loop.
      const bool hidden = (cell.attribute & 0x80) && !phase.text_on;
      const std::uint32_t foreground =
          hidden ? background : colour[cell.attribute & 0x0F];
      const bool ninth = ExtendsToNinthColumn(cell.byte);
      for (int y = 0; y < kCellHeight; ++y) {
        std::uint32_t* out = Row(surface, (row - 1) * kCellHeight + y) +
                             (column - 1) * cell_width;
        const unsigned bits = glyph[y];
        for (int x = 0; x < kCellWidth; ++x) {
          // Bit 7 of a glyph row is its leftmost pixel. The ninth column, x = 8, has no bit of its
          // own: it repeats bit 0 for the line-drawing bytes and is background for the others.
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
  // The ink is the plain foreground, whatever the text's blink phase, so the cursor still shows on
  // a blinking cell whose glyph is hidden at that moment.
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
  // The registers are converted once per painting and the pixels only look them up, so a changed
  // register recolours the whole picture at the next painting.
  std::array<std::uint32_t, 256> colour;
  for (int k = 0; k < 256; ++k) colour[k] = RegisterArgb(pc.colours, k);
  for (int y = 0; y < kPictureHeight; ++y) {
    std::uint32_t* out = Row(surface, y);
    const std::uint8_t* in = pc.frame_buffer.data() + y * kPictureWidth;
    for (int x = 0; x < kPictureWidth; ++x) out[x] = colour[in[x]];
  }
}

}  // namespace

// At 200 ms the frame is 14: 14 / 8 = 1 is odd, so the cursor is off, while 14 / 16 = 0 is even,
// so the text is on.
BlinkPhase BlinkPhaseAt(std::chrono::milliseconds since_start) {
  const std::int64_t frame = FrameAt(since_start);
  return {.cursor_on = (frame / kCursorBlinkFrames) % 2 == 0,
          .text_on = (frame / kTextBlinkFrames) % 2 == 0};
}

std::chrono::milliseconds UntilBlinkChange(
    std::chrono::milliseconds since_start) {
  // At 200 ms, frame 14, the next multiple of 8 is 16, which begins at 229 ms once rounded up, so
  // the wait is 29 ms. Rounding down to 228 would wake the caller while FrameAt still gives 15.
  const std::int64_t next =
      (FrameAt(since_start) / kCursorBlinkFrames + 1) * kCursorBlinkFrames;
  // The first whole millisecond at or after that frame begins.
  const std::int64_t at_ms =
      (next * 1000 + kFramesPerSecond - 1) / kFramesPerSecond;
  // At least 1 ms, so that a caller that waits in a loop does not spin.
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

std::vector<DisplayScaler::Tap> DisplayScaler::Taps(int source, int target) {
  // Enlarged by `factor`, then sampled linearly at each output pixel's
  // centre; every enlarged pixel is a copy of source pixel t / factor.
  const int factor = (target + source - 1) / source;
  const long long enlarged = static_cast<long long>(factor) * source;
  std::vector<Tap> taps(static_cast<std::size_t>(target));
  for (int o = 0; o < target; ++o) {
    // u = (o + 0.5) * enlarged / target - 0.5, in 1/256ths of a pixel.
    const long long u256 = ((2LL * o + 1) * enlarged * 256 / target - 256) / 2;
    const long long left =
        std::clamp<long long>(u256 >= 0 ? u256 / 256 : -1, 0, enlarged - 1);
    const long long right = std::min(left + 1, enlarged - 1);
    const int first = static_cast<int>(left / factor);
    const int second = static_cast<int>(right / factor);
    // Two enlarged pixels copied from the same source pixel need no mixing. This keeps the inside
    // of each source pixel flat, and weight 0 also tells Draw that `first` + 1 is not used.
    const int weight =
        second == first || u256 < 0 ? 0 : static_cast<int>(u256 % 256);
    taps[o] = {first, weight};
  }
  return taps;
}

namespace {

// `a` mixed with `weight` of 256 of `b`: red and blue together, then green.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight) {
  if (weight == 0) return a;
  const auto keep = static_cast<std::uint32_t>(256 - weight);
  const auto take = static_cast<std::uint32_t>(weight);
  // Red and blue are 16 bits apart and the two weights add up to 256, so blue's product stays
  // below red's and red's fits in 32 bits. The mask after the shift drops the fractions: 0 and 255
  // at weight 128 give 127.
  const std::uint32_t red_blue =
      (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * take) >> 8) & 0xFF00FFu;
  const std::uint32_t green =
      (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * take) >> 8) & 0x00FF00u;
  return kOpaque | red_blue | green;
}

}  // namespace

SDL_Rect DisplayScaler::Draw(const SDL_Surface* picture, int width, int height,
                             SDL_Surface* out, int first_row, int end_row) {
  const SDL_Rect whole{0, 0, out->w, out->h};
  // With cells of 1 x 1 the fitted columns and rows are output pixels.
  const CellRect fit = FitPicture(out->w, out->h, 1, 1);
  if (fit.columns <= 0 || fit.rows <= 0 || width <= 0 || height <= 0) {
    SDL_FillRect(out, nullptr, kOpaque);
    return whole;
  }
  const bool same_size = width == width_ && height == height_ &&
                         fit.columns == target_width_ &&
                         fit.rows == target_height_;
  const bool all = !same_size || first_row <= 0 || end_row >= height;
  if (all) {
    // Black bars beside or above and below the picture.
    const SDL_Rect bars[] = {
        {0, 0, out->w, fit.top},
        {0, fit.top + fit.rows, out->w, out->h - fit.top - fit.rows},
        {0, fit.top, fit.left, fit.rows},
        {fit.left + fit.columns, fit.top, out->w - fit.left - fit.columns,
         fit.rows}};
    for (const SDL_Rect& bar : bars) {
      if (bar.w > 0 && bar.h > 0) SDL_FillRect(out, &bar, kOpaque);
    }
    first_row = 0;
    end_row = height;
  }
  // The taps and the cached rows depend on the sizes alone, so they are made again only when a
  // size changes.
  if (!same_size) {
    width_ = width;
    height_ = height;
    target_width_ = fit.columns;
    target_height_ = fit.rows;
    columns_ = Taps(width, fit.columns);
    rows_ = Taps(height, fit.rows);
    for (auto& row : row_cache_) row.assign(fit.columns, 0);
  }
  // The picture may have been painted anew since the last call, so rows scaled then cannot be used
  // again.
  cached_source_row_[0] = cached_source_row_[1] = -1;
  // One source row scaled across, kept for the output rows that need it.
  const auto scaled_row = [&](int y) -> const std::uint32_t* {
    for (int slot = 0; slot < 2; ++slot) {
      if (cached_source_row_[slot] == y) return row_cache_[slot].data();
    }
    // The lower source row gives way. Output rows ask for source rows in rising order, so fetching
    // `lower` never overwrites the row that `upper` still points to.
    const int slot = cached_source_row_[0] < cached_source_row_[1] ? 0 : 1;
    cached_source_row_[slot] = y;
    const auto* in = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch);
    std::uint32_t* row = row_cache_[slot].data();
    for (int x = 0; x < fit.columns; ++x) {
      const Tap& tap = columns_[x];
      // The neighbour is read even at weight 0, so its index is held to the last column.
      row[x] = Mix(in[tap.first], in[std::min(tap.first + 1, width - 1)],
                   tap.weight);
    }
    return row;
  };
  int drawn_first = fit.rows, drawn_end = 0;
  for (int y = 0; y < fit.rows; ++y) {
    const Tap& tap = rows_[y];
    // Only the rows that show a source row of [first_row, end_row).
    const int last_used = tap.weight == 0 ? tap.first : tap.first + 1;
    // An output row that mixes source rows 15 and 16 must be drawn for a band that starts at 16 as
    // well, or its blurred edge would keep the old colour.
    if (last_used < first_row || tap.first >= end_row) continue;
    drawn_first = std::min(drawn_first, y);
    drawn_end = y + 1;
    std::uint32_t* dest = Row(out, fit.top + y) + fit.left;
    const std::uint32_t* upper = scaled_row(tap.first);
    if (tap.weight == 0) {
      std::copy(upper, upper + fit.columns, dest);
      continue;
    }
    const std::uint32_t* lower =
        scaled_row(std::min(tap.first + 1, height - 1));
    for (int x = 0; x < fit.columns; ++x) {
      dest[x] = Mix(upper[x], lower[x], tap.weight);
    }
  }
  if (all) return whole;
  // Shrinking can leave source rows unseen: with 400 rows shown on 100, output row 0 mixes rows 1
  // and 2 and output row 1 mixes 5 and 6, so a change in rows 3 and 4 draws nothing.
  if (drawn_end <= drawn_first) return {fit.left, fit.top, 0, 0};
  return {fit.left, fit.top + drawn_first, fit.columns,
          drawn_end - drawn_first};
}

}  // namespace ravinelo

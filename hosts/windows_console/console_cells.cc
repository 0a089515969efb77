/*
 * Builds Windows console cells from the PC's display, one row per call for text and the whole
 * screen at once for the picture. Text cells go through the code page 437 glyph table and
 * ConsoleAttribute. Picture cells get two colours each: BlockColour averages a block of pixels and
 * NearestColour picks the closest console colour. The results go into the caller's span.
 */
#include "hosts/windows_console/console_cells.h"

#include <limits>

#include "pc/cp437.h"

namespace ravinelo {
namespace {

constexpr int kCellWidth = kPictureWidth / kScreenColumns;       // 4
constexpr int kHalfHeight = kPictureHeight / (2 * kScreenRows);  // 4
constexpr wchar_t kUpperHalfBlock = 0x2580;

// The console colour nearest to `red`, `green`, `blue` (0 to 255 each).
int NearestColour(const ConsoleColours& colours, int red, int green, int blue) {
  int best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (int k = 0; k < 16; ++k) {
    const long dr = red - GetRValue(colours[k]);
    const long dg = green - GetGValue(colours[k]);
    const long db = blue - GetBValue(colours[k]);
    const long distance = dr * dr + dg * dg + db * db;
    // Strictly less, so of two equally near colours the lower number wins. Comparing squared
    // distances gives the same order as the distances themselves.
    if (distance < best_distance) {
      best = k;
      best_distance = distance;
    }
  }
  return best;
}

// The nearest console colour to the mean of the 4 x 4 pixels from `x`, `y`.
int BlockColour(const Pc& pc, const ConsoleColours& colours, int x, int y) {
  int red = 0, green = 0, blue = 0;
  for (int dy = 0; dy < kHalfHeight; ++dy) {
    for (int dx = 0; dx < kCellWidth; ++dx) {
      const Rgb6& c = pc.colours.Register(
          pc.frame_buffer[(y + dy) * kPictureWidth + x + dx]);
      red += c.red;
      green += c.green;
      blue += c.blue;
    }
  }
  // 16 pixels of 0 to 63: their sum times 255 / (16 * 63) is the mean in
  // 0 to 255.
  constexpr int kScale = kCellWidth * kHalfHeight * 63;
  // Multiplying before dividing keeps the fraction: 8 pixels at 63 and 8 at 0 sum to 504, and 504
  // * 255 / 1008 gives 127, where dividing first would give 0.
  return NearestColour(colours, red * 255 / kScale, green * 255 / kScale,
                       blue * 255 / kScale);
}

}  // namespace

WORD ConsoleAttribute(std::uint8_t pc_attribute) {
  return static_cast<WORD>(pc_attribute & 0x7F);
}

void TextRowCells(const TextScreen& screen, int row,
                  std::span<CHAR_INFO, kScreenColumns> cells) {
  const int text_columns = std::min(screen.columns(), kScreenColumns);
  for (int column = 1; column <= kScreenColumns; ++column) {
    Cell cell = screen.At(row, column);
    if (column > text_columns) cell = Cell{' ', 0};
    CHAR_INFO& out = cells[column - 1];
    out.Char.UnicodeChar = static_cast<wchar_t>(kCp437Glyphs[cell.byte]);
    out.Attributes = ConsoleAttribute(cell.attribute);
  }
}

void PictureCells(const Pc& pc, const ConsoleColours& colours,
                  std::span<CHAR_INFO, kScreenColumns * kScreenRows> cells) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const int x = column * kCellWidth;
      const int y = row * 2 * kHalfHeight;
      const int top = BlockColour(pc, colours, x, y);
      const int bottom = BlockColour(pc, colours, x, y + kHalfHeight);
      CHAR_INFO& out = cells[row * kScreenColumns + column];
      out.Char.UnicodeChar = kUpperHalfBlock;
      // Top colour 14 over bottom colour 9 gives 14 | 144 = 0x9E. Bit 7 means a bright background
      // here, so ConsoleAttribute, which clears it, must not be applied.
      out.Attributes = static_cast<WORD>(top | (bottom << 4));
    }
  }
}

}  // namespace ravinelo

/*
 * Draws a picture as rows of Unicode block symbols, each cell with a foreground and a background
 * colour. FormOf turns the kind of output into a table of colour functions, which the rest of the
 * code calls without asking about the output again. Lay chooses one symbol per cell, through chafa
 * where the table has no shown colour, and must run before Append. Append then works out the
 * cells' colours from the registers it is given and sends the rows that differ from drawn_, its
 * copy of the colours last sent.
 */
#include "hosts/terminal/symbol_picture.h"

#include <chafa.h>

#include <algorithm>
#include <cstdint>

#include "hosts/terminal/chafa_sequence.h"
#include "hosts/terminal/terminal_colours.h"

namespace ravinelo {

namespace {

// The block symbols that the Linux console's fonts have (their shades are
// textures, which the colour model of a cell does not know).
constexpr char32_t kConsoleSymbols[] = {U' ',      U'\u2580', U'\u2584',
                                        U'\u2588', U'\u258C', U'\u2590'};

// The bytes of symbols gathered before they are written.
constexpr std::size_t kWritePiece = 64 * 1024;

// The colour arrives packed as 0xRRGGBB, and each cast keeps the low byte of its shift: 0x123456
// gives 0x12, 0x34 and 0x56.
gchar* DirectForeground(ChafaTermInfo* info, gchar* at, int c) {
  return chafa_term_info_emit_set_color_fg_direct(
      info, at, static_cast<guint8>(c >> 16), static_cast<guint8>(c >> 8),
      static_cast<guint8>(c));
}
gchar* DirectBackground(ChafaTermInfo* info, gchar* at, int c) {
  return chafa_term_info_emit_set_color_bg_direct(
      info, at, static_cast<guint8>(c >> 16), static_cast<guint8>(c >> 8),
      static_cast<guint8>(c));
}
gchar* Foreground256(ChafaTermInfo* info, gchar* at, int c) {
  return chafa_term_info_emit_set_color_fg_256(info, at,
                                               static_cast<guint8>(c));
}
gchar* Background256(ChafaTermInfo* info, gchar* at, int c) {
  return chafa_term_info_emit_set_color_bg_256(info, at,
                                               static_cast<guint8>(c));
}
// Also serves the 8-colour form, whose numbers come from Nearest8.
gchar* Foreground16(ChafaTermInfo* info, gchar* at, int c) {
  return chafa_term_info_emit_set_color_fg_16(info, at, static_cast<guint8>(c));
}
gchar* Background16(ChafaTermInfo* info, gchar* at, int c) {
  return chafa_term_info_emit_set_color_bg_16(info, at, static_cast<guint8>(c));
}

gchar* DirectBoth(ChafaTermInfo* info, gchar* at, int fg, int bg) {
  return chafa_term_info_emit_set_color_fgbg_direct(
      info, at, static_cast<guint8>(fg >> 16), static_cast<guint8>(fg >> 8),
      static_cast<guint8>(fg), static_cast<guint8>(bg >> 16),
      static_cast<guint8>(bg >> 8), static_cast<guint8>(bg));
}
gchar* Both256(ChafaTermInfo* info, gchar* at, int fg, int bg) {
  return chafa_term_info_emit_set_color_fgbg_256(
      info, at, static_cast<guint8>(fg), static_cast<guint8>(bg));
}
gchar* Both16(ChafaTermInfo* info, gchar* at, int fg, int bg) {
  return chafa_term_info_emit_set_color_fgbg_16(
      info, at, static_cast<guint8>(fg), static_cast<guint8>(bg));
}

// Packs a colour into one number, which DirectForeground, DirectBackground and DirectBoth take
// apart again: red 255, green 128, blue 0 becomes 0xFF8000. A single int lets Append compare
// colours the same way for direct colour and for palette numbers.
int Direct(const Rgb8& c) { return c.red << 16 | c.green << 8 | c.blue; }
int Nearest16(const Rgb8& c) { return NearestStandard(c, 16); }
int Nearest8(const Rgb8& c) { return NearestStandard(c, 8); }
Rgb8 ShownDirect(const Rgb8& c) { return c; }
// Goes to the palette number and back, so that the symbols are chosen with the palette's rounding
// already in the colours.
Rgb8 Shown240(const Rgb8& c) { return Colour256(Nearest240(c)); }
Rgb8 Shown16(const Rgb8& c) { return kStandardColours[Nearest16(c)]; }
Rgb8 Shown8(const Rgb8& c) { return kStandardColours[Nearest8(c)]; }

// The Linux console's 8 backgrounds, as a colour number or in direct colour.
int DirectStandard8(const Rgb8& c) { return Direct(Shown8(c)); }

// The initialisers are positional and must keep the order of ColourForm's fields: canvas mode,
// shown, the two codes, the three emitters, the sequence.
SymbolPicture::ColourForm FormOf(PictureOutput output, SymbolGlyphs glyphs) {
  SymbolPicture::ColourForm form;
  switch (output) {
    case PictureOutput::kTrueColour:
      form = {CHAFA_CANVAS_MODE_TRUECOLOR,
              ShownDirect,
              Direct,
              Direct,
              DirectForeground,
              DirectBackground,
              DirectBoth,
              CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT};
      break;
    case PictureOutput::kColours240:
      form = {CHAFA_CANVAS_MODE_INDEXED_240,
              Shown240,
              Nearest240,
              Nearest240,
              Foreground256,
              Background256,
              Both256,
              CHAFA_TERM_SEQ_SET_COLOR_FGBG_256};
      break;
    case PictureOutput::kColours16:
      form = {CHAFA_CANVAS_MODE_INDEXED_16,
              Shown16,
              Nearest16,
              Nearest16,
              Foreground16,
              Background16,
              Both16,
              CHAFA_TERM_SEQ_SET_COLOR_FGBG_16};
      break;
    case PictureOutput::kColours8:
      form = {CHAFA_CANVAS_MODE_INDEXED_8,
              Shown8,
              Nearest8,
              Nearest8,
              Foreground16,
              Background16,
              Both16,
              CHAFA_TERM_SEQ_SET_COLOR_FGBG_16};
      break;
    default:
      // With no foreground_code, Append sends symbols without any colour sequence; with no shown,
      // Lay leaves the choice to chafa.
      form = {CHAFA_CANVAS_MODE_FGBG,
              nullptr,
              nullptr,
              nullptr,
              nullptr,
              nullptr,
              nullptr,
              0};
      break;
  }
  // The Linux console: chafa's choice among the glyphs it has, and its 8
  // background colours.
  if (glyphs == SymbolGlyphs::kConsole && form.foreground_code != nullptr) {
    // A null here makes Lay call ChafaSymbols, which still uses the canvas mode set above.
    form.shown = nullptr;
    // The code must suit the emitter already in the form. DirectBackground needs a packed colour,
    // so direct colour gets one of the 8 as 0xRRGGBB; the palette emitters take the number from
    // Nearest8 itself.
    form.background_code =
        form.foreground_code == Direct ? DirectStandard8 : Nearest8;
  }
  return form;
}

// chafa's choice of block symbol for each cell of `rect`, from the picture
// in its present colours. chafa looks at 8 x 8 pixels per cell; the choice is
// made a band of rows at a time from the picture already scaled to that
// size, so that a large terminal needs buffers for one band, not for the
// whole canvas.
std::vector<char32_t> ChafaSymbols(ChafaCanvasMode mode, SymbolGlyphs glyphs,
                                   const Pc& pc, const CellRect& rect,
                                   int cell_width, int cell_height) {
  constexpr int kCellPixels = 8;
  constexpr int kBandRows = 8;
  ChafaSymbolMap* map = chafa_symbol_map_new();
  if (glyphs == SymbolGlyphs::kConsole) {
    for (const char32_t symbol : kConsoleSymbols) {
      chafa_symbol_map_add_by_range(map, symbol, symbol);
    }
  } else if (glyphs == SymbolGlyphs::kSpaces) {
    chafa_symbol_map_add_by_range(map, U' ', U' ');
  } else {
    for (const auto& [first, last] : kBlockSymbolRanges) {
      chafa_symbol_map_add_by_range(map, first, last);
    }
  }
  // One copy of the picture at its own size serves all the bands, which sample their pixels from
  // it.
  const std::vector<std::uint8_t> rgb = PictureRgb(pc.frame_buffer, pc.colours);
  const int width = rect.columns * kCellPixels;
  const int height = rect.rows * kCellPixels;
  // The source column of each scaled column, taken at its centre.
  std::vector<int> source_x(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    // The centre of scaled column x is (2x + 1) / (2 * width) of the way across. For 80 columns,
    // width is 640; from a picture 320 wide, x = 0 gives 0 and x = 639 gives 1279 * 320 / 1280,
    // cut to 319, so the result stays inside the line. 2LL makes the product 64-bit.
    source_x[x] = static_cast<int>((2LL * x + 1) * kPictureWidth / (2 * width));
  }
  std::vector<std::uint8_t> band;
  std::vector<char32_t> symbols;
  symbols.reserve(static_cast<std::size_t>(rect.columns) * rect.rows);
  for (int top = 0; top < rect.rows; top += kBandRows) {
    // The last band may be shorter: 25 rows go as 8, 8, 8 and 1.
    const int rows = std::min(kBandRows, rect.rows - top);
    band.resize(static_cast<std::size_t>(width) * rows * kCellPixels * 3);
    std::uint8_t* out = band.data();
    for (int y = 0; y < rows * kCellPixels; ++y) {
      // Counted from the top of the whole picture, not of the band, so that the sampling runs on
      // evenly from one band to the next.
      const long long scaled_y = 1LL * top * kCellPixels + y;
      const int sy =
          static_cast<int>((2 * scaled_y + 1) * kPictureHeight / (2 * height));
      const std::uint8_t* line = rgb.data() + sy * kPictureWidth * 3;
      for (int x = 0; x < width; ++x, out += 3) {
        std::copy_n(line + source_x[x] * 3, 3, out);
      }
    }
    // Made anew for each band, as the number of rows can differ in the last.
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, rect.columns, rows);
    chafa_canvas_config_set_cell_geometry(config, cell_width, cell_height);
    // The picture's own brightness must show: the fade is the point.
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_canvas_mode(config, mode);
    chafa_canvas_config_set_symbol_map(config, map);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, band.data(), width,
                                 rows * kCellPixels, width * 3);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < rect.columns; ++x) {
        // Bands go from top to bottom and cells from left to right, so the symbols end up row by
        // row over the whole of rect.
        symbols.push_back(chafa_canvas_get_char_at(canvas, x, y));
      }
    }
    chafa_canvas_unref(canvas);
  }
  // The map is shared by the bands' configs, so this reference is kept until the last band is
  // done.
  chafa_symbol_map_unref(map);
  return symbols;
}

}  // namespace

SymbolPicture::SymbolPicture(PictureOutput output, SymbolGlyphs glyphs)
    : form_(FormOf(output, glyphs)), glyphs_(glyphs) {}

// The cell's pixel size matters to chafa's choice alone; the palette choice works from columns and
// rows.
void SymbolPicture::Lay(const Pc& pc, const CellRect& rect, int cell_width,
                        int cell_height) {
  rect_ = rect;
  // An empty drawn_ makes the next Append send all rows, even where the colours have not changed.
  drawn_.clear();
  std::vector<char32_t> symbols;
  if (form_.shown != nullptr) {
    // The symbols are chosen for the colours the terminal shows (with a
    // palette, its nearest ones), by the error of the cell's two means as
    // chafa chooses them, in half chafa's time.
    std::vector<char32_t> candidates;
    for (const auto& [first, last] : kBlockSymbolRanges) {
      for (char32_t symbol = first; symbol <= last; ++symbol) {
        // The console glyphs do not reach this branch, since FormOf leaves them no shown colour.
        // What remains is kBlocks, which takes the full ranges, and kSpaces, which takes just the
        // space.
        if (glyphs_ == SymbolGlyphs::kBlocks || symbol == U' ') {
          candidates.push_back(symbol);
        }
      }
    }
    symbols = ChoosePaletteSymbols(pc.frame_buffer, pc.colours, rect.columns,
                                   rect.rows, candidates, form_.shown);
  } else {
    symbols = ChafaSymbols(static_cast<ChafaCanvasMode>(form_.canvas_mode),
                           glyphs_, pc, rect, cell_width, cell_height);
  }
  symbols_ = SymbolLayout(pc.frame_buffer, rect.columns, rect.rows,
                          std::move(symbols));
}

// Text left in out on return, after the last piece, is still the caller's to write, whatever the
// result.
bool SymbolPicture::Append(const ColourRegisters& colours,
                           ChafaTermInfo* term_info, std::string& out,
                           const std::function<void(std::string_view)>& write) {
  bool written = false;
  symbols_.Colours(colours, cells_);
  const bool fresh = drawn_.size() != cells_.size();
  const int columns = symbols_.columns();
  const ColourForm& form = form_;
  // Both colours of a cell in one sequence where the terminal has one.
  const bool both =
      form.both != nullptr &&
      chafa_term_info_have_seq(term_info,
                               static_cast<ChafaTermSeq>(form.both_sequence));
  for (int y = 0; y < symbols_.rows(); ++y) {
    const auto row = cells_.begin() + y * columns;
    // fresh is tested first because drawn_ is empty after Lay and has no row to compare with.
    if (!fresh &&
        std::equal(row, row + columns, drawn_.begin() + y * columns)) {
      continue;
    }
    // Rows may have been skipped, so each one sent places the cursor itself.
    AppendCursorTo(out, term_info, rect_.left, rect_.top + y);
    // No colour code is negative, so -1 matches none, and each row sent sets the colours it needs
    // without relying on what came before it.
    int foreground = -1, background = -1;  // as the terminal has them
    for (int x = 0; x < columns; ++x) {
      const char32_t symbol = symbols_.Symbol(x, y);
      const std::uint64_t shape = SymbolShape(symbol);
      if (form.foreground_code != nullptr) {
        // A colour that no part of the cell shows need not be set.
        const int fg = form.foreground_code(row[x].foreground);
        const int bg = form.background_code(row[x].background);
        // A shape of 0 has no foreground pixels and one with all 64 bits set has no background
        // pixels. A run of full blocks in one colour thus sets its foreground once and its
        // background not at all.
        const bool new_fg = shape != 0 && fg != foreground;
        const bool new_bg = shape != ~std::uint64_t{0} && bg != background;
        if (new_fg && new_bg && both) {
          AppendSequence(
              out, [&](gchar* at) { return form.both(term_info, at, fg, bg); });
        } else if (new_fg) {
          AppendSequence(out, [&](gchar* at) {
            return form.foreground(term_info, at, fg);
          });
        } else if (new_bg) {
          AppendSequence(out, [&](gchar* at) {
            return form.background(term_info, at, bg);
          });
        }
        // Updated just when a colour is sent: a colour skipped because the cell does not show it
        // must still count as unset for a later cell that does.
        if (new_fg) foreground = fg;
        if (new_bg) background = bg;
      }
      gchar text[8];
      // g_unichar_to_utf8 writes at most 6 bytes and no terminating zero, so the length it returns
      // is what bounds the text.
      out.append(text,
                 static_cast<std::size_t>(g_unichar_to_utf8(symbol, text)));
    }
    // Checked after a whole row, so a piece ends between rows and can exceed 64 KiB by part of a
    // row. Whatever out held before the call counts too and goes with the first piece.
    if (out.size() >= kWritePiece) {
      write(out);
      out.clear();
      written = true;
    }
  }
  // Skipped rows were equal already, so copying all the cells leaves drawn_ matching what has been
  // sent.
  drawn_ = cells_;
  return written;
}

}  // namespace ravinelo

#include "hosts/terminal/picture_renderer.h"

#include <chafa.h>
#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/terminal/terminal_colours.h"
#include "sys/stuck_output.h"

namespace ravinelo {

namespace {

// The kitty graphics command that deletes every image on the screen and
// frees its data (chafa 1.12 has no sequence for it).
constexpr char kKittyDeleteAll[] = "\x1b_Ga=d,d=A\x1b\\";
// kitty takes at most this much base64 text in one command.
constexpr std::size_t kKittyChunk = 4096;

// The block symbols that the Linux console's fonts have (their shades are
// textures, which the colour model of a cell does not know).
constexpr char32_t kConsoleSymbols[] = {U' ',      U'\u2580', U'\u2584',
                                        U'\u2588', U'\u258C', U'\u2590'};

// A terminal that takes a picture in less than this (half a pass of the
// fade) keeps up, and gets every picture.
constexpr std::chrono::milliseconds kSlowWrite(8);

// The bytes of symbols gathered before they are written.
constexpr std::size_t kWritePiece = 64 * 1024;

// A sixel picture is drawn at most at twice the display's size: larger ones
// are more than a terminal can take 64 times a second.
constexpr int kSixelScale = 2;

// chafa's choice of block symbol for each cell of `rect`, from the picture
// in its present colours. chafa looks at 8 x 8 pixels per cell; the choice is
// made a band of rows at a time from the picture already scaled to that
// size, so that a large terminal needs buffers for one band, not for the
// whole canvas.
std::vector<char32_t> ChooseSymbols(PictureOutput output, bool console_glyphs,
                                    const Pc& pc, const CellRect& rect,
                                    int cell_width, int cell_height) {
  // With a palette, the symbols are chosen for the colours it shows.
  Rgb8 (*shown)(const Rgb8&) = nullptr;
  if (!console_glyphs) {
    switch (output) {
      case PictureOutput::kColours240:
        shown = [](const Rgb8& c) { return Colour256(Nearest240(c)); };
        break;
      case PictureOutput::kColours16:
        shown = [](const Rgb8& c) {
          return kStandardColours[NearestStandard(c, 16)];
        };
        break;
      case PictureOutput::kColours8:
        shown = [](const Rgb8& c) {
          return kStandardColours[NearestStandard(c, 8)];
        };
        break;
      default:
        break;
    }
  }
  if (shown != nullptr) {
    std::vector<char32_t> candidates;
    for (const auto& [first, last] : kBlockSymbolRanges) {
      for (char32_t symbol = first; symbol <= last; ++symbol) {
        candidates.push_back(symbol);
      }
    }
    return ChoosePaletteSymbols(pc.frame_buffer, pc.colours, rect.columns,
                                rect.rows, candidates, shown);
  }
  constexpr int kCellPixels = 8;
  constexpr int kBandRows = 8;
  ChafaCanvasMode mode = CHAFA_CANVAS_MODE_TRUECOLOR;
  switch (output) {
    case PictureOutput::kColours240:
      mode = CHAFA_CANVAS_MODE_INDEXED_240;
      break;
    case PictureOutput::kColours16:
      mode = CHAFA_CANVAS_MODE_INDEXED_16;
      break;
    case PictureOutput::kColours8:
      mode = CHAFA_CANVAS_MODE_INDEXED_8;
      break;
    case PictureOutput::kMonochrome:
      mode = CHAFA_CANVAS_MODE_FGBG;
      break;
    default:
      break;
  }
  ChafaSymbolMap* map = chafa_symbol_map_new();
  if (console_glyphs) {
    for (const char32_t symbol : kConsoleSymbols) {
      chafa_symbol_map_add_by_range(map, symbol, symbol);
    }
  } else {
    for (const auto& [first, last] : kBlockSymbolRanges) {
      chafa_symbol_map_add_by_range(map, first, last);
    }
  }
  const std::vector<std::uint8_t> rgb = PictureRgb(pc.frame_buffer, pc.colours);
  const int width = rect.columns * kCellPixels;
  const int height = rect.rows * kCellPixels;
  // The source column of each scaled column, taken at its centre.
  std::vector<int> source_x(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    source_x[x] = static_cast<int>((2LL * x + 1) * kPictureWidth / (2 * width));
  }
  std::vector<std::uint8_t> band;
  std::vector<char32_t> symbols;
  symbols.reserve(static_cast<std::size_t>(rect.columns) * rect.rows);
  for (int top = 0; top < rect.rows; top += kBandRows) {
    const int rows = std::min(kBandRows, rect.rows - top);
    band.resize(static_cast<std::size_t>(width) * rows * kCellPixels * 3);
    std::uint8_t* out = band.data();
    for (int y = 0; y < rows * kCellPixels; ++y) {
      const long long scaled_y = 1LL * top * kCellPixels + y;
      const int sy =
          static_cast<int>((2 * scaled_y + 1) * kPictureHeight / (2 * height));
      const std::uint8_t* line = rgb.data() + sy * kPictureWidth * 3;
      for (int x = 0; x < width; ++x, out += 3) {
        std::copy_n(line + source_x[x] * 3, 3, out);
      }
    }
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
        symbols.push_back(chafa_canvas_get_char_at(canvas, x, y));
      }
    }
    chafa_canvas_unref(canvas);
  }
  chafa_symbol_map_unref(map);
  return symbols;
}

// The iTerm2 picture: the terminal scales it to `rect`, so it is made at
// about the display's own size.
ChafaCanvas* Iterm2Canvas(const CellRect& rect) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, rect.columns, rect.rows);
  chafa_canvas_config_set_cell_geometry(
      config, std::max(1, (kPictureWidth + rect.columns - 1) / rect.columns),
      std::max(1, (kPictureHeight + rect.rows - 1) / rect.rows));
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_ITERM2);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  return canvas;
}

// Appends what one of chafa's emitters writes.
template <typename Emit>
void AppendSequence(std::string& out, Emit emit) {
  gchar sequence[CHAFA_TERM_SEQ_LENGTH_MAX + 1];
  const gchar* end = emit(sequence);
  out.append(sequence, static_cast<std::size_t>(end - sequence));
}

}  // namespace

PictureRenderer::PictureRenderer(int tty_fd, ColourPairs& pairs,
                                 const TerminalAnswers& answers)
    : tty_fd_(tty_fd), pairs_(pairs) {
  // One thread: chafa chooses the symbols once per picture, and for a
  // screen or two one thread is sooner than a pool the size of the machine
  // (its start and hand-overs cost more than the work; the first frame
  // comes about three times as soon) and spares a thread, with its stack
  // and memory arena, per processor.
  chafa_set_n_threads(1);
  TerminalAbilities abilities;
  term_info_ = DetectTerminal(abilities);
  const TerminalAbilities detected = abilities;
  ApplyTerminalAnswers(answers, abilities);
  output_ = ChoosePictureOutput(abilities);
  const char* term = std::getenv("TERM");
  console_glyphs_ =
      term != nullptr && (std::string_view(term) == "linux" ||
                          std::string_view(term).starts_with("linux-"));
  // Its 16 foreground colours, though terminfo names only 8.
  if (console_glyphs_ && output_ == PictureOutput::kColours8) {
    output_ = PictureOutput::kColours16;
  }
  // An output that only the answers offer uses chafa's default sequences
  // for it, which its database has not given this terminal.
  if (output_ != ChoosePictureOutput(detected)) SupplementSequences();
}

PictureRenderer::~PictureRenderer() {
  if (iterm2_canvas_ != nullptr) chafa_canvas_unref(iterm2_canvas_);
  chafa_term_info_unref(term_info_);
}

void PictureRenderer::CellSize(int& width, int& height) const {
  winsize size{};
  if (ioctl(tty_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0 && size.ws_xpixel >= size.ws_col &&
      size.ws_ypixel >= size.ws_row) {
    width = size.ws_xpixel / size.ws_col;
    height = size.ws_ypixel / size.ws_row;
  } else {
    width = kDefaultCellWidth;
    height = kDefaultCellHeight;
  }
}

void PictureRenderer::Present(const Pc& pc) {
  const int mode = pc.display.current.mode;
  if (mode != 13 && mode != 9) return;
  // The whole screen is drawn anew: its pairs start afresh.
  if (shown_mode_ < 0) pairs_.Reset();
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  int cell_width = 0, cell_height = 0;
  CellSize(cell_width, cell_height);
  const bool same_size = columns == shown_columns_ && rows == shown_rows_ &&
                         cell_width == cell_width_ &&
                         cell_height == cell_height_;
  const bool same_mode = shown_mode_ == mode && same_size;
  shown_columns_ = columns;
  shown_rows_ = rows;
  cell_width_ = cell_width;
  cell_height_ = cell_height;
  if (mode == 9 || output_ == PictureOutput::kNone) {
    if (same_mode) return;
    if (picture_on_screen_) RemovePicture();
    DrawBlack(columns, rows);
    shown_mode_ = mode;
    return;
  }
  const bool same_pixels =
      same_mode && std::equal(shown_pixels_.begin(), shown_pixels_.end(),
                              pc.frame_buffer.begin());
  bool same_colours = same_pixels;
  for (int k = 0; same_colours && k < 256; ++k) {
    same_colours = shown_colours_[k] == pc.colours.Register(k);
  }
  if (same_colours) return;
  // New colours alone (a pass of the fade): a slow terminal that took longer
  // to take the last picture than has passed since is given that time to
  // show it, and this picture is left out, as a video player drops frames;
  // the next one shows the colours of then.
  const auto now = std::chrono::steady_clock::now();
  if (same_pixels && picture_on_screen_ && last_write_time_ > kSlowWrite &&
      now - last_write_end_ < last_write_time_) {
    return;
  }
  for (int k = 0; k < 256; ++k) shown_colours_[k] = pc.colours.Register(k);
  if (!same_pixels) {
    // ncurses is told that the screen is black, so it sends nothing over
    // the picture; the old picture goes first.
    if (picture_on_screen_) RemovePicture();
    DrawBlack(columns, rows);
    shown_pixels_.assign(pc.frame_buffer.begin(),
                         pc.frame_buffer.begin() + kPicturePixels);
    Lay(pc, columns, rows);
  }
  shown_mode_ = 13;
  if (rect_.columns == 0) return;

  writing_ = {};
  std::string out;
  bool written = false;  // pieces of the picture already went out
  switch (output_) {
    case PictureOutput::kKitty:
      AppendKitty(pc, out);
      break;
    case PictureOutput::kSixel:
      AppendSixels(pc.colours, out);
      break;
    case PictureOutput::kIterm2:
      AppendIterm2(pc, out);
      break;
    default:
      written = AppendSymbols(pc.colours, out);
      break;
  }
  if (out.empty() && !written) return;
  // Back to what ncurses believes: the cursor at the top left (where
  // DrawBlack left it) and no attributes.
  AppendSequence(out, [&](gchar* at) {
    return chafa_term_info_emit_reset_attributes(term_info_, at);
  });
  AppendSequence(out, [&](gchar* at) {
    return chafa_term_info_emit_cursor_to_pos(term_info_, at, 0, 0);
  });
  WritePicture(out);
  picture_on_screen_ = true;
  last_write_end_ = std::chrono::steady_clock::now();
  last_write_time_ = writing_;
}

void PictureRenderer::Lay(const Pc& pc, int columns, int rows) {
  // A pixel picture keeps off the last row: a picture that reaches it would
  // scroll the screen in many terminals.
  const bool pixels = IsPixelOutput(output_);
  rect_ = FitPicture(columns, pixels && rows > 1 ? rows - 1 : rows, cell_width_,
                     cell_height_);
  symbols_ = SymbolLayout();
  sixels_ = SixelImage();
  drawn_.clear();
  if (iterm2_canvas_ != nullptr) chafa_canvas_unref(iterm2_canvas_);
  iterm2_canvas_ = nullptr;
  if (rect_.columns == 0) return;
  switch (output_) {
    case PictureOutput::kSixel: {
      int width =
          std::min(rect_.columns * cell_width_, kSixelScale * kPictureWidth);
      int height =
          std::min(rect_.rows * cell_height_, kSixelScale * kPictureHeight);
      // At the display's 4:3.
      if (width * 3 > height * 4) {
        width = height * 4 / 3;
      } else {
        height = width * 3 / 4;
      }
      sixels_ = SixelImage(pc.frame_buffer, width, height);
      const int image_columns = (width + cell_width_ - 1) / cell_width_;
      const int image_rows = (height + cell_height_ - 1) / cell_height_;
      sixel_place_ = {rect_.left + (rect_.columns - image_columns) / 2,
                      rect_.top + (rect_.rows - image_rows) / 2, image_columns,
                      image_rows};
      break;
    }
    case PictureOutput::kKitty:
      break;  // the terminal scales the picture
    case PictureOutput::kIterm2:
      iterm2_canvas_ = Iterm2Canvas(rect_);
      break;
    default:
      symbols_ = SymbolLayout(pc.frame_buffer, rect_.columns, rect_.rows,
                              ChooseSymbols(output_, console_glyphs_, pc, rect_,
                                            cell_width_, cell_height_));
      break;
  }
}

bool PictureRenderer::AppendSymbols(const ColourRegisters& colours,
                                    std::string& out) {
  bool written = false;
  symbols_.Colours(colours, cells_);
  const bool fresh = drawn_.size() != cells_.size();
  const int columns = symbols_.columns();
  // A colour as the terminal is told it: 24-bit, or a colour number.
  const auto code = [&](const Rgb8& c) -> int {
    switch (output_) {
      case PictureOutput::kTrueColour:
        return c.red << 16 | c.green << 8 | c.blue;
      case PictureOutput::kColours240:
        return Nearest240(c);
      case PictureOutput::kColours16:
        return NearestStandard(c, 16);
      case PictureOutput::kColours8:
        return NearestStandard(c, 8);
      default:
        return 0;
    }
  };
  const auto set_foreground = [&](int c, gchar* at) {
    switch (output_) {
      case PictureOutput::kTrueColour:
        return chafa_term_info_emit_set_color_fg_direct(
            term_info_, at, static_cast<guint8>(c >> 16),
            static_cast<guint8>(c >> 8), static_cast<guint8>(c));
      case PictureOutput::kColours240:
        return chafa_term_info_emit_set_color_fg_256(term_info_, at,
                                                     static_cast<guint8>(c));
      default:
        return chafa_term_info_emit_set_color_fg_16(term_info_, at,
                                                    static_cast<guint8>(c));
    }
  };
  const auto set_background = [&](int c, gchar* at) {
    switch (output_) {
      case PictureOutput::kTrueColour:
        return chafa_term_info_emit_set_color_bg_direct(
            term_info_, at, static_cast<guint8>(c >> 16),
            static_cast<guint8>(c >> 8), static_cast<guint8>(c));
      case PictureOutput::kColours240:
        return chafa_term_info_emit_set_color_bg_256(term_info_, at,
                                                     static_cast<guint8>(c));
      default:
        return chafa_term_info_emit_set_color_bg_16(term_info_, at,
                                                    static_cast<guint8>(c));
    }
  };
  const bool coloured = output_ != PictureOutput::kMonochrome;
  for (int y = 0; y < symbols_.rows(); ++y) {
    const auto row = cells_.begin() + y * columns;
    if (!fresh &&
        std::equal(row, row + columns, drawn_.begin() + y * columns)) {
      continue;
    }
    AppendSequence(out, [&](gchar* at) {
      return chafa_term_info_emit_cursor_to_pos(term_info_, at, rect_.left,
                                                rect_.top + y);
    });
    int foreground = -1, background = -1;  // as the terminal has them
    for (int x = 0; x < columns; ++x) {
      const char32_t symbol = symbols_.Symbol(x, y);
      const std::uint64_t shape = SymbolShape(symbol);
      if (coloured) {
        // A colour that no part of the cell shows need not be set.
        const int fg = code(row[x].foreground);
        // The Linux console has 8 background colours.
        const int bg = console_glyphs_ ? NearestStandard(row[x].background, 8)
                                       : code(row[x].background);
        if (shape != 0 && fg != foreground) {
          AppendSequence(out,
                         [&](gchar* at) { return set_foreground(fg, at); });
          foreground = fg;
        }
        if (shape != ~std::uint64_t{0} && bg != background) {
          AppendSequence(out,
                         [&](gchar* at) { return set_background(bg, at); });
          background = bg;
        }
      }
      gchar text[8];
      out.append(text,
                 static_cast<std::size_t>(g_unichar_to_utf8(symbol, text)));
    }
    // A large picture goes out in pieces, so that its bytes are never all
    // in memory at once.
    if (out.size() >= kWritePiece) {
      WritePicture(out);
      out.clear();
      written = true;
    }
  }
  drawn_ = cells_;
  return written;
}

void PictureRenderer::WritePicture(std::string_view bytes) {
  const auto start = std::chrono::steady_clock::now();
  WriteOutput(tty_fd_, bytes);
  writing_ += std::chrono::steady_clock::now() - start;
}

void PictureRenderer::SupplementSequences() {
  ChafaTermInfo* fallback =
      chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  chafa_term_info_supplement(term_info_, fallback);
  chafa_term_info_unref(fallback);
}

void PictureRenderer::set_output(PictureOutput output) {
  SupplementSequences();
  output_ = output;
  Invalidate();
}

void PictureRenderer::AppendSixels(const ColourRegisters& colours,
                                   std::string& out) {
  AppendSequence(out, [&](gchar* at) {
    return chafa_term_info_emit_cursor_to_pos(term_info_, at, sixel_place_.left,
                                              sixel_place_.top);
  });
  // Pixels the picture does not cover keep what is there (the black).
  AppendSequence(out, [&](gchar* at) {
    return chafa_term_info_emit_begin_sixels(term_info_, at, 0, 1, 0);
  });
  sixels_.Append(colours, out);
  AppendSequence(out, [&](gchar* at) {
    return chafa_term_info_emit_end_sixels(term_info_, at);
  });
}

void PictureRenderer::AppendKitty(const Pc& pc, std::string& out) {
  const std::vector<std::uint8_t> rgb = PictureRgb(pc.frame_buffer, pc.colours);
  uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<Bytef> packed(packed_size);
  if (compress2(packed.data(), &packed_size, rgb.data(),
                static_cast<uLong>(rgb.size()), Z_BEST_SPEED) != Z_OK) {
    return;
  }
  gchar* text = g_base64_encode(packed.data(), packed_size);
  const std::string_view base64(text);
  AppendSequence(out, [&](gchar* at) {
    return chafa_term_info_emit_cursor_to_pos(term_info_, at, rect_.left,
                                              rect_.top);
  });
  // One image and one placement, replaced by each new picture; scaled by the
  // terminal to the picture's cells, the cursor left where it is.
  for (std::size_t at = 0; at < base64.size(); at += kKittyChunk) {
    const bool more = at + kKittyChunk < base64.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=24,o=z,s=" + std::to_string(kPictureWidth) +
             ",v=" + std::to_string(kPictureHeight) +
             ",c=" + std::to_string(rect_.columns) +
             ",r=" + std::to_string(rect_.rows) + ",i=1,p=1,q=2,C=1,";
    }
    out += more ? "m=1;" : "m=0;";
    out += base64.substr(at, kKittyChunk);
    out += "\x1b\\";
  }
  g_free(text);
}

void PictureRenderer::AppendIterm2(const Pc& pc, std::string& out) {
  const std::vector<std::uint8_t> rgb = PictureRgb(pc.frame_buffer, pc.colours);
  chafa_canvas_draw_all_pixels(iterm2_canvas_, CHAFA_PIXEL_RGB8, rgb.data(),
                               kPictureWidth, kPictureHeight,
                               kPictureWidth * 3);
  AppendSequence(out, [&](gchar* at) {
    return chafa_term_info_emit_cursor_to_pos(term_info_, at, rect_.left,
                                              rect_.top);
  });
  GString* picture = chafa_canvas_print(iterm2_canvas_, term_info_);
  out.append(picture->str, picture->len);
  g_string_free(picture, TRUE);
}

void PictureRenderer::LeaveGraphics() {
  if (picture_on_screen_) RemovePicture();
  // Text output draws on a blank screen, whatever the picture covered.
  werase(stdscr);
  Invalidate();
}

void PictureRenderer::DrawBlack(int columns, int rows) {
  // (0, 0, 0) of the colour cube where there is one: colour 0 may be themed.
  const int black = COLORS >= 256 ? 16 : COLOR_BLACK;
  const int pair = has_colors() && output_ != PictureOutput::kMonochrome
                       ? pairs_.Get(black, black)
                       : 0;
  cchar_t cell;
  const wchar_t text[2] = {L' ', L'\0'};
  setcchar(&cell, text, A_NORMAL, 0, &pair);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) mvwadd_wch(stdscr, y, x, &cell);
  }
  wmove(stdscr, 0, 0);
  wnoutrefresh(stdscr);
  doupdate();
}

void PictureRenderer::RemovePicture() {
  if (output_ == PictureOutput::kKitty) WriteOutput(tty_fd_, kKittyDeleteAll);
  // The next refresh clears the terminal and sends every cell again.
  clearok(curscr, TRUE);
  picture_on_screen_ = false;
}

}  // namespace ravinelo

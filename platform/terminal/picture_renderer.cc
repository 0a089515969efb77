/*
 * Draws the graphics modes on the terminal and remembers what it drew, so that an unchanged screen
 * is not sent again. The constructor detects the terminal once and fixes the output kind and the
 * number for black. Present compares mode, size, pixels and colours with the shown_ fields, then
 * renders mode 13 through a chafa Canvas and hands it to DrawPixels or DrawSymbols; mode 9 needs
 * only DrawBlack. Symbols go through ncurses but pixel pictures bypass it, so pixels_on_screen_
 * records that RemovePixels must run before ncurses draws the screen again.
 */
#include "platform/terminal/picture_renderer.h"

#include <chafa.h>
#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/files.h"

extern char** environ;

namespace ravinelo {

namespace {

// The kitty graphics command that deletes every image on the screen and
// frees its data (chafa 1.12 has no sequence for it).
constexpr char kKittyDeleteAll[] = "\x1b_Ga=d,d=A\x1b\\";

}  // namespace

PictureOutput ChoosePictureOutput(const TerminalAbilities& a) {
  if (!a.multiplexer) {
    if (a.kitty) return PictureOutput::kKitty;
    if (a.sixel) return PictureOutput::kSixel;
    if (a.iterm2) return PictureOutput::kIterm2;
  }
  // Symbol colours are then packed RGB values used directly as ncurses colour numbers, so ncurses
  // must accept all 1 << 24 of them.
  if (a.direct_colour && a.curses_colours >= (1 << 24)) {
    return PictureOutput::kTrueColour;
  }
  // Direct colour without enough ncurses colours lands here: with COLORS at 256 it gets
  // kColours240.
  if ((a.colours_256 || a.direct_colour) && a.curses_colours >= 256) {
    return PictureOutput::kColours240;
  }
  if (a.colours_16 && a.curses_colours >= 16) return PictureOutput::kColours16;
  if (a.colours_8 && a.curses_colours >= 8) return PictureOutput::kColours8;
  return PictureOutput::kMonochrome;
}

bool IsPixelOutput(PictureOutput output) {
  return output == PictureOutput::kKitty || output == PictureOutput::kSixel ||
         output == PictureOutput::kIterm2;
}

// A chafa canvas of one geometry, made again when the geometry changes.
class PictureRenderer::Canvas {
 public:
  Canvas(PictureOutput output, const CellRect& rect, int cell_width,
         int cell_height)
      : columns_(rect.columns),
        rows_(rect.rows),
        cell_width_(cell_width),
        cell_height_(cell_height) {
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, rect.columns, rect.rows);
    chafa_canvas_config_set_cell_geometry(config, cell_width, cell_height);
    // The picture's own brightness must show: the fade is the point.
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    switch (output) {
      case PictureOutput::kKitty:
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_KITTY);
        break;
      case PictureOutput::kSixel:
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
        break;
      case PictureOutput::kIterm2:
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_ITERM2);
        break;
      default:
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
        break;
    }
    // True colour stays in force for the pixel protocols and for kTrueColour; the other outputs
    // narrow it below.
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
    chafa_canvas_config_set_canvas_mode(config, mode);
    // With so few colours, a fixed dot pattern stands in for the shades between them.
    if (output == PictureOutput::kColours16 ||
        output == PictureOutput::kColours8) {
      chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_ORDERED);
    }
    if (!IsPixelOutput(output)) {
      // Symbols of one cell's width that every terminal font has.
      ChafaSymbolMap* symbols = chafa_symbol_map_new();
      chafa_symbol_map_add_by_tags(
          symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK |
                                                CHAFA_SYMBOL_TAG_BORDER |
                                                CHAFA_SYMBOL_TAG_SPACE));
      chafa_symbol_map_remove_by_tags(
          symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE |
                                                CHAFA_SYMBOL_TAG_INVERTED));
      chafa_canvas_config_set_symbol_map(config, symbols);
      chafa_symbol_map_unref(symbols);
    }
    // The canvas keeps what it needs from the config, so the constructor gives up its own
    // reference right after.
    canvas_ = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
  }
  // The canvas holds one chafa reference in a raw pointer; a copy would release it twice.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() { chafa_canvas_unref(canvas_); }

  // The cell's pixel size counts too: a font change can alter the picture's proportions while
  // columns and rows stay the same.
  bool Fits(const CellRect& rect, int cell_width, int cell_height) const {
    return rect.columns == columns_ && rect.rows == rows_ &&
           cell_width == cell_width_ && cell_height == cell_height_;
  }

  // `rgb` must hold three bytes for each pixel with no padding between rows: 320 x 200 pixels make
  // 192,000 bytes, 960 to a row.
  void Draw(const std::vector<std::uint8_t>& rgb) {
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGB8, rgb.data(),
                                 kPictureWidth, kPictureHeight,
                                 kPictureWidth * 3);
  }

  ChafaCanvas* get() { return canvas_; }

 private:
  ChafaCanvas* canvas_;
  int columns_, rows_, cell_width_, cell_height_;
};

namespace {

ChafaTermInfo* DetectTerminal(TerminalAbilities& abilities) {
  // g_get_environ returns a copy that belongs to the caller, hence the g_strfreev after detection.
  gchar** envp = g_get_environ();
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp);
  g_strfreev(envp);
  abilities.kitty = chafa_term_info_have_seq(
      info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  abilities.sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  abilities.iterm2 =
      chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
  abilities.direct_colour =
      chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT);
  abilities.colours_256 =
      chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256);
  abilities.colours_16 =
      chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_16);
  abilities.colours_8 =
      chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_8);
  abilities.multiplexer =
      g_getenv("TMUX") != nullptr || g_getenv("STY") != nullptr;
  // 0 fails every colour test in ChoosePictureOutput, which leaves monochrome symbols unless a
  // pixel protocol is chosen.
  abilities.curses_colours = has_colors() ? COLORS : 0;
  return info;
}

}  // namespace

PictureRenderer::PictureRenderer(int tty_fd, ColourPairs& pairs)
    : tty_fd_(tty_fd), pairs_(pairs) {
  TerminalAbilities abilities;
  term_info_ = DetectTerminal(abilities);
  output_ = ChoosePictureOutput(abilities);
  if (output_ == PictureOutput::kTrueColour) {
    // In this output a colour number is the RGB value itself.
    black_ = 0x000000;
  } else if (abilities.curses_colours >= 256) {
    black_ = 16;  // (0, 0, 0) of the colour cube; 0 may be themed
  } else {
    black_ = COLOR_BLACK;
  }
}

// Defined here, where Canvas is a complete type, because the unique_ptr needs that to delete it.
PictureRenderer::~PictureRenderer() {
  canvas_.reset();
  chafa_term_info_unref(term_info_);
}

void PictureRenderer::CellSize(int& width, int& height) const {
  winsize size{};
  // Some terminals report 0 pixels. Asking for at least one pixel per column and row also keeps
  // both quotients from being 0: 1280 pixels over 80 columns give a width of 16.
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
  if (!shown_valid_) pairs_.Reset();
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  const bool size_changed = columns != shown_columns_ || rows != shown_rows_;
  // LeaveGraphics and Invalidate clear shown_valid_, which forces a full redraw whatever the other
  // fields say.
  const bool same_mode = shown_valid_ && shown_mode_ == mode && !size_changed;
  if (mode == 9) {
    if (same_mode) return;
    // The order matters: RemovePixels leaves the clearing to the next refresh, and DrawBlack ends
    // with one.
    if (pixels_on_screen_) RemovePixels();
    DrawBlack(columns, rows);
  } else {
    bool same_picture =
        same_mode && std::equal(shown_pixels_.begin(), shown_pixels_.end(),
                                pc.frame_buffer.begin());
    // The frame buffer holds register numbers, so a fade changes the picture through the registers
    // alone while the pixels stay equal.
    for (int k = 0; same_picture && k < 256; ++k) {
      same_picture = shown_colours_[k] == pc.colours.Register(k);
    }
    if (same_picture) return;
    shown_pixels_.assign(pc.frame_buffer.begin(),
                         pc.frame_buffer.begin() + kPicturePixels);
    for (int k = 0; k < 256; ++k) shown_colours_[k] = pc.colours.Register(k);

    int cell_width = 0, cell_height = 0;
    CellSize(cell_width, cell_height);
    // A pixel picture keeps off the last row: a picture that reaches it
    // would scroll the screen in many terminals.
    const bool pixels = IsPixelOutput(output_);
    // A screen of 24 rows leaves 23 for a pixel picture; a screen of one row keeps it, so that the
    // height does not become 0.
    const int picture_rows = pixels && rows > 1 ? rows - 1 : rows;
    const CellRect rect =
        FitPicture(columns, picture_rows, cell_width, cell_height);
    if (rect.columns == 0) return;
    // A canvas is kept from frame to frame and made again only for a new geometry; the old one is
    // freed first.
    if (!canvas_ || !canvas_->Fits(rect, cell_width, cell_height)) {
      canvas_.reset();
      canvas_ =
          std::make_unique<Canvas>(output_, rect, cell_width, cell_height);
    }
    canvas_->Draw(PictureRgb(pc.frame_buffer, pc.colours));
    if (pixels) {
      // shown_mode_ is -1 after LeaveGraphics or Invalidate, so the first picture after either is
      // fresh. Later pictures of the same size go straight over the old one, without blanking in
      // between.
      DrawPixels(rect, columns, rows, size_changed || shown_mode_ != 13);
    } else {
      DrawSymbols(rect, columns, rows);
    }
  }
  // Stored only after drawing, as the state that the next call compares with.
  shown_valid_ = true;
  shown_mode_ = mode;
  shown_columns_ = columns;
  shown_rows_ = rows;
}

void PictureRenderer::LeaveGraphics() {
  // This must come first, while pixels_on_screen_ still tells that a picture lies outside ncurses'
  // knowledge. The werase below changes only stdscr; the terminal follows at the next refresh.
  if (pixels_on_screen_) RemovePixels();
  // Text output draws on a blank screen, whatever the picture covered.
  werase(stdscr);
  shown_valid_ = false;
  shown_mode_ = -1;
}

int PictureRenderer::Pair(int foreground, int background) {
  // Pair 0 is the terminal's own default colours, so monochrome output uses up no pairs.
  if (output_ == PictureOutput::kMonochrome) return 0;
  return pairs_.Get(foreground, background);
}

void PictureRenderer::DrawSymbols(const CellRect& rect, int columns, int rows) {
  // At worst each picture cell needs a pair of its own, plus one for the black border: 80 x 25
  // cells need 2001. Testing before the first Pair call keeps the reset from falling in the middle
  // of a frame.
  if (output_ == PictureOutput::kTrueColour &&
      pairs_.Left() < rect.columns * rect.rows + 1) {
    // Pairs are used up: define them afresh. Every cell is drawn again below,
    // and ncurses repaints the cells whose pair changes.
    pairs_.Reset();
  }
  ChafaCanvas* canvas = canvas_->get();
  const int black_pair = Pair(black_, black_);
  cchar_t cell;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      wchar_t text[2] = {L' ', L'\0'};
      int pair = black_pair;
      // The cell's place within the picture: with rect.left at 10, screen column 12 is picture
      // column 2. Cells outside the rectangle stay black blanks, which wipes whatever was there
      // before.
      const int cx = x - rect.left, cy = y - rect.top;
      if (cx >= 0 && cx < rect.columns && cy >= 0 && cy < rect.rows) {
        text[0] =
            static_cast<wchar_t>(chafa_canvas_get_char_at(canvas, cx, cy));
        if (output_ == PictureOutput::kMonochrome) {
          pair = 0;
        } else {
          int foreground = 0, background = 0;
          chafa_canvas_get_raw_colors_at(canvas, cx, cy, &foreground,
                                         &background);
          // A colour the symbol does not use comes back as -1.
          if (foreground < 0) foreground = black_;
          if (background < 0) background = black_;
          pair = Pair(foreground, background);
        }
      }
      // The pair goes in through the last argument, where ncurses accepts an int, because the
      // short parameter before it cannot hold numbers above 32767.
      setcchar(&cell, text, A_NORMAL, 0, &pair);
      mvwadd_wch(stdscr, y, x, &cell);
    }
  }
  // One refresh after the whole grid lets ncurses compare it with the screen and send just the
  // cells that differ.
  wnoutrefresh(stdscr);
  doupdate();
}

void PictureRenderer::DrawPixels(const CellRect& rect, int columns, int rows,
                                 bool fresh) {
  if (fresh) {
    // ncurses is told that the screen is black, so it sends nothing over the
    // picture; the old picture goes first.
    if (pixels_on_screen_) RemovePixels();
    // This refresh has to reach the terminal before the picture is written, or its clearing and
    // blanks would wipe the picture out.
    DrawBlack(columns, rows);
  }
  ChafaTermInfo* info = term_info_;
  std::string out;
  // Kitty keeps images apart from the text, so earlier frames would pile up. The delete command
  // travels in the same string as the new picture.
  if (output_ == PictureOutput::kKitty) out += kKittyDeleteAll;
  char position[CHAFA_TERM_SEQ_LENGTH_MAX + 1];
  // chafa does not end the sequence with a zero byte; the returned end pointer marks its length.
  char* end =
      chafa_term_info_emit_cursor_to_pos(info, position, rect.left, rect.top);
  out.append(position, end);
  GString* picture = chafa_canvas_print(canvas_->get(), info);
  out.append(picture->str, picture->len);
  // The string belongs to the caller, and TRUE frees its characters along with it.
  g_string_free(picture, TRUE);
  WriteAll(tty_fd_, out);
  pixels_on_screen_ = true;
}

void PictureRenderer::DrawBlack(int columns, int rows) {
  const int pair = Pair(black_, black_);
  cchar_t cell;
  const wchar_t text[2] = {L' ', L'\0'};
  // setcchar takes the pair by pointer here too; one prepared cell then serves the whole screen.
  setcchar(&cell, text, A_NORMAL, 0, &pair);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) mvwadd_wch(stdscr, y, x, &cell);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void PictureRenderer::RemovePixels() {
  // Only kitty images need a command of their own; for the other protocols the clearing requested
  // below takes the picture away.
  if (output_ == PictureOutput::kKitty) {
    WriteAll(tty_fd_, kKittyDeleteAll);
  }
  // The next refresh clears the terminal and sends every cell again.
  clearok(curscr, TRUE);
  pixels_on_screen_ = false;
}

}  // namespace ravinelo

#include "hosts/terminal/picture_renderer.h"

#include <chafa.h>
#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/terminal/chafa_sequence.h"
#include "hosts/terminal/locale_charset.h"
#include "sys/stuck_output.h"

namespace ravinelo {

namespace {

// A terminal that takes a picture in less than this (half a pass of the
// fade) keeps up, and gets every picture; one that takes longer is given
// the time beyond it before the next.
constexpr std::chrono::milliseconds kSlowWrite(8);

// A symbol picture is drawn on at most this many cells: a cell shows two
// colours in halves or quadrants, so past about two of the display's pixels
// a cell each way it gains no detail, only bytes that a terminal must take
// 64 times a second.
constexpr int kMaxSymbolColumns = kPictureWidth / 2;
constexpr int kMaxSymbolRows = kPictureHeight / 2;

}  // namespace

PictureRenderer::PictureRenderer(int tty_fd, ColourPairs& pairs)
    : tty_fd_(tty_fd), pairs_(pairs) {
  // One thread: chafa chooses the symbols once per picture, and for a
  // screen or two one thread is sooner than a pool the size of the machine
  // (its start and hand-overs cost more than the work; the first frame
  // comes about three times as soon) and spares a thread, with its stack
  // and memory arena, per processor.
  chafa_set_n_threads(1);
  term_info_ = DetectTerminal(detected_);
  const char* term = std::getenv("TERM");
  if (term != nullptr && (std::string_view(term) == "linux" ||
                          std::string_view(term).starts_with("linux-"))) {
    glyphs_ = SymbolGlyphs::kConsole;
  }
  if (!LocaleIsUtf8()) glyphs_ = SymbolGlyphs::kSpaces;
  output_ = OutputFor(detected_);
  if (output_ != ChoosePictureOutput(detected_)) SupplementSequences();
}

PictureOutput PictureRenderer::OutputFor(
    const TerminalAbilities& abilities) const {
  const PictureOutput output = ChoosePictureOutput(abilities);
  // The Linux console has 16 foreground colours, though terminfo names 8
  // (chafa's default sequences give them).
  if (glyphs_ == SymbolGlyphs::kConsole && output == PictureOutput::kColours8) {
    return PictureOutput::kColours16;
  }
  return output;
}

void PictureRenderer::TakeAnswers(const TerminalAnswers& answers) {
  // The cell size, where the pseudo-terminal does not tell it: a cell's
  // own, else the text area's shared by the cells it has now.
  winsize size{};
  if (answers.cell_width > 0 && answers.cell_height > 0) {
    answered_cell_width_ = answers.cell_width;
    answered_cell_height_ = answers.cell_height;
  } else if (answers.area_width > 0 && answers.area_height > 0 &&
             ioctl(tty_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
             size.ws_row > 0 && answers.area_width >= size.ws_col &&
             answers.area_height >= size.ws_row) {
    answered_cell_width_ = answers.area_width / size.ws_col;
    answered_cell_height_ = answers.area_height / size.ws_row;
  }
  if (output_chosen_) return;
  TerminalAbilities abilities = detected_;
  ApplyTerminalAnswers(answers, abilities);
  const PictureOutput output = OutputFor(abilities);
  if (output == output_) return;
  // An output that only the answers offer uses chafa's default sequences
  // for it, which its database has not given this terminal.
  SupplementSequences();
  output_ = output;
  Invalidate();
}

PictureRenderer::~PictureRenderer() { chafa_term_info_unref(term_info_); }

void PictureRenderer::CellSize(int& width, int& height) const {
  winsize size{};
  if (ioctl(tty_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0 && size.ws_xpixel >= size.ws_col &&
      size.ws_ypixel >= size.ws_row) {
    width = size.ws_xpixel / size.ws_col;
    height = size.ws_ypixel / size.ws_row;
  } else if (answered_cell_width_ > 0) {
    width = answered_cell_width_;
    height = answered_cell_height_;
  } else {
    width = kDefaultCellWidth;
    height = kDefaultCellHeight;
  }
}

void PictureRenderer::Present(const Pc& pc, int columns, int rows) {
  const int mode = pc.display.current.mode;
  if (mode != 13 && mode != 9) return;
  // The whole screen is drawn anew: its pairs start afresh.
  if (shown_mode_ < 0) pairs_.Reset();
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
  // New colours alone (a pass of the fade): a slow terminal that took
  // longer to take the last picture than half a pass and what has passed
  // since is given that time to show it, and this picture is left out, as a
  // video player drops frames; the next one shows the colours of then.
  const auto now = std::chrono::steady_clock::now();
  if (same_pixels && picture_on_screen_ && last_write_time_ > kSlowWrite &&
      now - last_write_end_ < last_write_time_ - kSlowWrite) {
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
  if (pixels_) {
    pixels_->Append(pc, term_info_, out);
  } else if (symbols_) {
    written = symbols_->Append(
        pc.colours, term_info_, out,
        [this](std::string_view bytes) { WritePicture(bytes); });
  }
  if (out.empty() && !written) return;
  // Back to what ncurses believes: the cursor at the top left (where
  // DrawBlack left it) and no attributes.
  AppendSequence(out, [&](gchar* at) {
    return chafa_term_info_emit_reset_attributes(term_info_, at);
  });
  AppendCursorTo(out, term_info_, 0, 0);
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
  symbols_.reset();
  pixels_.reset();
  if (rect_.columns == 0) return;
  if (pixels) {
    pixels_.emplace(output_);
    pixels_->Lay(pc, rect_, cell_width_, cell_height_);
  } else {
    if (rect_.columns > kMaxSymbolColumns || rect_.rows > kMaxSymbolRows) {
      // Centred where the whole picture would be, at 4:3.
      const CellRect capped = FitPicture(
          std::min(rect_.columns, kMaxSymbolColumns),
          std::min(rect_.rows, kMaxSymbolRows), cell_width_, cell_height_);
      rect_ = {rect_.left + (rect_.columns - capped.columns) / 2,
               rect_.top + (rect_.rows - capped.rows) / 2, capped.columns,
               capped.rows};
    }
    symbols_.emplace(output_, glyphs_);
    symbols_->Lay(pc, rect_, cell_width_, cell_height_);
  }
}

void PictureRenderer::WritePicture(std::string_view bytes) {
  const auto start = std::chrono::steady_clock::now();
  WriteOutput(tty_fd_, bytes);
  writing_ += std::chrono::steady_clock::now() - start;
}

void PictureRenderer::SupplementSequences() {
  if (sequences_supplemented_) return;
  sequences_supplemented_ = true;
  ChafaTermInfo* fallback =
      chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  chafa_term_info_supplement(term_info_, fallback);
  chafa_term_info_unref(fallback);
}

void PictureRenderer::set_output(PictureOutput output) {
  SupplementSequences();
  output_ = output;
  output_chosen_ = true;
  Invalidate();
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
  if (pixels_ && !pixels_->Removal().empty()) {
    WriteOutput(tty_fd_, pixels_->Removal());
  }
  // The next refresh clears the terminal and sends every cell again.
  clearok(curscr, TRUE);
  picture_on_screen_ = false;
}

}  // namespace ravinelo

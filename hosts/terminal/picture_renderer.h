// The graphics modes on a terminal: mode 13 as the 320 x 200 picture (the
// frame buffer seen through the colour registers), mode 9 as a blank black
// screen.
//
// The picture goes to the terminal directly, in a pixel protocol where the
// terminal has one (PixelPicture) and as Unicode block symbols otherwise
// (SymbolPicture); ncurses is told that the screen is black meanwhile and
// repaints it whole when text comes back. The picture is laid out once when
// it is shown; a change of the colour registers alone (a pass of the fade)
// then costs only the new colours. A terminal too slow to take every pass
// of the fade has some left out.
#ifndef RAVINELO_HOSTS_TERMINAL_PICTURE_RENDERER_H_
#define RAVINELO_HOSTS_TERMINAL_PICTURE_RENDERER_H_

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "hosts/terminal/colour_pairs.h"
#include "hosts/terminal/picture_output.h"
#include "hosts/terminal/pixel_picture.h"
#include "hosts/terminal/symbol_picture.h"
#include "hosts/vt/terminal_answers.h"
#include "pc/pc.h"
#include "pc/picture.h"

namespace ravinelo {

// Draws the graphics modes on the current ncurses screen.
class PictureRenderer {
 public:
  // Detects the terminal from the process environment and from ncurses,
  // which must be started, with start_color called. The picture goes to
  // `tty_fd`, whose pixel size is asked for the cell size. The black around
  // the picture is drawn through ncurses in a pair from `pairs`, which the
  // text screen shares.
  PictureRenderer(int tty_fd, ColourPairs& pairs);
  PictureRenderer(const PictureRenderer&) = delete;
  PictureRenderer& operator=(const PictureRenderer&) = delete;
  ~PictureRenderer();

  // Shows mode 13 or 9 as `pc` holds it now on the `columns` x `rows` cells
  // at the top left of the screen; does nothing when neither the picture,
  // the colours, the mode, the area nor the output changed since the last
  // call. Other modes are left alone.
  void Present(const Pc& pc, int columns, int rows);

  // Text comes back; call before the text is put into stdscr. Removes the
  // picture, blanks stdscr and makes the next refresh repaint the whole
  // screen. The next Present draws anew.
  void LeaveGraphics();

  // The screen is to be drawn anew (ncurses was told to clear it): the next
  // Present draws everything, as after a mode change.
  void Invalidate() { shown_mode_ = -1; }

  PictureOutput output() const { return output_; }
  // The output to use from now on (a choice of the user's over the
  // detected one, which answers no longer change). The sequences it needs
  // that the detected terminal lacks come from chafa's defaults.
  void set_output(PictureOutput output);

  // What the terminal has said of itself so far, added to what the
  // environment told: a better output than the one in use (unless the user
  // chose one), or the cell size where the pseudo-terminal does not tell
  // it, is drawn from the next Present on.
  void TakeAnswers(const TerminalAnswers& answers);

 private:
  // Works out where the picture goes and lays it out there.
  void Lay(const Pc& pc, int columns, int rows);
  void DrawBlack(int columns, int rows);
  void RemovePicture();
  // The pixel size of a cell: as the pseudo-terminal reports it, else as
  // the terminal answered, else the default.
  void CellSize(int& width, int& height) const;
  // The output for a terminal of `abilities`.
  PictureOutput OutputFor(const TerminalAbilities& abilities) const;
  // Adds chafa's default sequences where the detected terminal has none.
  void SupplementSequences();
  // Writes bytes of the picture, adding the time the terminal took to
  // writing_.
  void WritePicture(std::string_view bytes);

  int tty_fd_;
  // What the environment and ncurses tell of the terminal.
  TerminalAbilities detected_;
  PictureOutput output_ = PictureOutput::kMonochrome;
  bool output_chosen_ = false;  // by set_output
  bool sequences_supplemented_ = false;
  // The cell size the terminal told, for a pseudo-terminal that does not.
  int answered_cell_width_ = 0;
  int answered_cell_height_ = 0;
  // The glyphs of the symbols: on the Linux console only those its fonts
  // have, and backgrounds of its 8 colours; in a character set that is not
  // UTF-8, spaces alone.
  SymbolGlyphs glyphs_ = SymbolGlyphs::kBlocks;
  ColourPairs& pairs_;
  ChafaTermInfo* term_info_ = nullptr;

  // What the screen shows now.
  int shown_mode_ = -1;
  int shown_columns_ = 0;
  int shown_rows_ = 0;
  std::vector<std::uint8_t> shown_pixels_;
  std::array<Rgb6, 256> shown_colours_{};
  bool picture_on_screen_ = false;
  // When the last picture had gone to the terminal, and how long the
  // terminal took to take its bytes; the time taken so far by the picture
  // in hand.
  std::chrono::steady_clock::time_point last_write_end_;
  std::chrono::steady_clock::duration last_write_time_{};
  std::chrono::steady_clock::duration writing_{};

  // The picture's place and its layout (one of the two), worked out by Lay.
  CellRect rect_;
  int cell_width_ = 0;
  int cell_height_ = 0;
  std::optional<SymbolPicture> symbols_;
  std::optional<PixelPicture> pixels_;
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_PICTURE_RENDERER_H_

// The graphics modes on a terminal: mode 13 as one 320 x 200 RGB picture
// (the frame buffer seen through the colour registers) drawn with chafa, in
// a pixel protocol where the terminal has one and as Unicode symbols through
// ncurses otherwise; mode 9 as a blank black screen.
#ifndef RAVINELO_PLATFORM_TERMINAL_PICTURE_RENDERER_H_
#define RAVINELO_PLATFORM_TERMINAL_PICTURE_RENDERER_H_

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/pc/picture.h"
#include "platform/terminal/colour_pairs.h"

// chafa's terminal description, without chafa's headers in every includer.
struct ChafaTermInfo;

namespace ravinelo {

// How a picture reaches the terminal, best first.
enum class PictureOutput {
  kKitty,  // pixel protocols, written to the terminal directly
  kSixel,
  kIterm2,
  kTrueColour,  // symbols through ncurses
  kColours240,  // the 256-colour cube and grey ramp, without the 16
  kColours16,
  kColours8,
  kMonochrome,
};

// What the terminal offers, as chafa detects it from the environment and as
// ncurses knows it from terminfo.
struct TerminalAbilities {
  bool kitty = false;
  bool sixel = false;
  bool iterm2 = false;
  // Inside tmux or screen, which do not pass pixel pictures on reliably.
  bool multiplexer = false;
  bool direct_colour = false;
  bool colours_256 = false;
  bool colours_16 = false;
  bool colours_8 = false;
  int curses_colours = 0;  // ncurses COLORS after start_color
};

// The best output the terminal has. Symbols use the colour depth that both
// chafa and ncurses agree on, since they go out through ncurses.
PictureOutput ChoosePictureOutput(const TerminalAbilities& abilities);

bool IsPixelOutput(PictureOutput output);

// Draws the graphics modes on the current ncurses screen. Symbol output is
// put into stdscr cell by cell, so ncurses always knows what the screen
// shows; pixel output is written to the terminal itself, and the next text
// output then repaints the whole screen.
class PictureRenderer {
 public:
  // Detects the terminal from the process environment (chafa's terminal
  // database) and from ncurses, which must be started, with start_color
  // called. Pixel output goes to `tty_fd`, whose pixel size is asked for the
  // cell size. Symbols are coloured with pairs from `pairs`, which the text
  // screen shares.
  PictureRenderer(int tty_fd, ColourPairs& pairs);
  PictureRenderer(const PictureRenderer&) = delete;
  PictureRenderer& operator=(const PictureRenderer&) = delete;
  ~PictureRenderer();

  // Shows mode 13 or 9 as `pc` holds it now; does nothing when neither the
  // picture, the colours, the mode nor the terminal size changed since the
  // last call. Other modes are left alone.
  void Present(const Pc& pc);

  // Text comes back; call before the text is put into stdscr. Blanks stdscr
  // and, after pixel output, removes the picture and makes the next refresh
  // repaint the whole screen. The next Present draws anew.
  void LeaveGraphics();

  // The screen is to be drawn anew (ncurses was told to clear it): the next
  // Present draws everything, as after a mode change.
  void Invalidate() {
    shown_valid_ = false;
    shown_mode_ = -1;
  }

  PictureOutput output() const { return output_; }

 private:
  class Canvas;

  void DrawSymbols(const CellRect& rect, int columns, int rows);
  void DrawPixels(const CellRect& rect, int columns, int rows, bool fresh);
  void DrawBlack(int columns, int rows);
  void RemovePixels();
  int Pair(int foreground, int background);
  // The pixel size of a cell, the default where the terminal does not
  // report it.
  void CellSize(int& width, int& height) const;

  int tty_fd_;
  PictureOutput output_ = PictureOutput::kMonochrome;
  int black_ = 0;  // the colour number of black in symbol output
  ColourPairs& pairs_;
  ChafaTermInfo* term_info_ = nullptr;
  std::unique_ptr<Canvas> canvas_;

  // What the screen shows now.
  bool shown_valid_ = false;
  int shown_mode_ = -1;
  int shown_columns_ = 0;
  int shown_rows_ = 0;
  std::vector<std::uint8_t> shown_pixels_;
  std::array<Rgb6, 256> shown_colours_{};
  bool pixels_on_screen_ = false;
};

}  // namespace ravinelo

#endif  // RAVINELO_PLATFORM_TERMINAL_PICTURE_RENDERER_H_

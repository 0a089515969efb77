// What the terminal says about itself when asked: the queries sent at start
// and the reading of their answers.
//
// The queries: the kitty graphics query (a 1 x 1 picture that is only
// checked, never shown), XTGETTCAP for the capabilities RGB and Tc, a
// direct-colour background read back through DECRQSS, XTSMGRAPHICS for the
// number of sixel colour registers, the cursor style through DECRQSS (so
// that it can be given back at the end), where the pseudo-terminal does not
// tell the pixel size the size of a cell (CSI 16 t) and of the text area
// (CSI 14 t) in pixels, and last the primary device attributes (DA1), which
// every terminal answers and which therefore ends the exchange: its
// parameter 4 is sixel graphics. A terminal answers in the order asked.
#ifndef RAVINELO_HOSTS_TERMINAL_TERMINAL_ANSWERS_H_
#define RAVINELO_HOSTS_TERMINAL_TERMINAL_ANSWERS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace ravinelo {

// Which terminal the queries go to: a multiplexer (tmux, screen) answers for
// itself and would take the kitty query's string for a title; kitty logs
// the XTGETTCAP and XTSMGRAPHICS queries as faults (and has direct colour
// and no sixel); the Linux console knows none but the device attributes;
// the Windows console (and Windows Terminal behind it) is asked only what
// its host uses: the sixel registers and the cell size.
enum class QueryTarget {
  kTerminal,
  kKitty,
  kMultiplexer,
  kLinuxConsole,
  kWindowsConsole
};

// The bytes to send, with the cell size queries when `cell_size`; the
// direct-colour test leaves the attributes reset.
std::string TerminalQueries(QueryTarget target, bool cell_size);

struct TerminalAnswers {
  bool answered = false;       // the device attributes came: all is in
  bool sixel = false;          // 4 among the device attributes
  bool kitty = false;          // the kitty graphics query was answered OK
  bool direct_colour = false;  // RGB or Tc known, or a 24-bit colour kept
  int sixel_registers = 0;     // as XTSMGRAPHICS reports; 0 when not told
  int cursor_style = -1;       // DECSCUSR's parameter; -1 when not told
  // The pixel size of a cell (CSI 16 t) and of the text area (CSI 14 t);
  // 0 when not told.
  int cell_width = 0, cell_height = 0;
  int area_width = 0, area_height = 0;
};

struct AnswerScan {
  TerminalAnswers answers;
  // The bytes that are not part of an answer (keys typed meanwhile), in
  // order; an answer cut off at the end is among them.
  std::string keys;
};

// Whether the answers rule sixel out for the picture, which names up to 256
// colour registers at once: a terminal that tells of fewer would show some
// pixels in the wrong colours. Not telling rules nothing out.
bool TooFewSixelRegisters(const TerminalAnswers& answers);

// Reads the answers in `bytes`, all that the terminal has sent since the
// queries. Pure: call it again with more bytes appended as they come.
AnswerScan ScanTerminalAnswers(std::string_view bytes);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_TERMINAL_ANSWERS_H_

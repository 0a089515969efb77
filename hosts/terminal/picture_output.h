// How the title picture reaches the terminal, and the choice of the best way
// that the terminal offers.
#ifndef RAVINELO_HOSTS_TERMINAL_PICTURE_OUTPUT_H_
#define RAVINELO_HOSTS_TERMINAL_PICTURE_OUTPUT_H_

#include "hosts/module/picture_outputs.h"
#include "hosts/vt/terminal_answers.h"

// chafa's terminal description, without chafa's headers in every includer.
struct ChafaTermInfo;

namespace ravinelo {

// What the terminal offers, as chafa detects it from the environment (its
// terminal database, COLORTERM included) and as terminfo describes it.
struct TerminalAbilities {
  bool kitty = false;
  bool sixel = false;
  bool iterm2 = false;
  // Inside tmux or screen, which do not pass pixel pictures on reliably.
  bool multiplexer = false;
  // The terminal itself said it draws sixels (a multiplexer answers for
  // itself, so this holds inside one too).
  bool sixel_answered = false;
  bool direct_colour = false;
  bool colours_256 = false;
  bool colours_16 = false;
  int curses_colours = 0;  // ncurses COLORS after start_color
};

// Adds what the terminal said of itself to what the environment told; sixel
// only with 256 colour registers or more (or when their number is not told).
void ApplyTerminalAnswers(const TerminalAnswers& answers,
                          TerminalAbilities& abilities);

// The best output the terminal has.
PictureOutput ChoosePictureOutput(const TerminalAbilities& abilities);

bool IsPixelOutput(PictureOutput output);

// Fills `abilities` from the process environment (through chafa's terminal
// database) and from ncurses, which must be started, with start_color
// called. Returns chafa's description of the terminal, for its sequences;
// the caller unrefs it.
ChafaTermInfo* DetectTerminal(TerminalAbilities& abilities);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_PICTURE_OUTPUT_H_

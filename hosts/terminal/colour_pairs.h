// The ncurses colour pairs of the terminal, one owner for the text screen and
// the picture. A pair is defined for a foreground and a background the first
// time they are asked for. The text and the picture never share the screen:
// whichever starts drawing the whole screen starts the pairs afresh.
#ifndef RAVINELO_HOSTS_TERMINAL_COLOUR_PAIRS_H_
#define RAVINELO_HOSTS_TERMINAL_COLOUR_PAIRS_H_

#include <cstdint>
#include <unordered_map>

namespace ravinelo {

class ColourPairs {
 public:
  // The pair that shows `foreground` on `background` (ncurses colour
  // numbers), defined on first use. 0, the terminal's default pair, once
  // every pair is taken or where the terminal refuses the colours.
  int Get(int foreground, int background);

  // Forgets every definition: pairs are handed out again from the first.
  void Reset();

 private:
  // How many pairs can still be defined.
  int Left() const;

  std::unordered_map<std::uint64_t, int> pairs_;
  int next_ = 1;  // pair 0 is the terminal's default
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_COLOUR_PAIRS_H_

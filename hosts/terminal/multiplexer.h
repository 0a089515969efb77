// tmux and GNU screen keep what a window shows when it is resized, and grow
// it with blank cells; their terminfo entries lack bce, so a full repaint
// there writes a space into every blank cell.
#ifndef RAVINELO_HOSTS_TERMINAL_MULTIPLEXER_H_
#define RAVINELO_HOSTS_TERMINAL_MULTIPLEXER_H_

namespace ravinelo {

// Inside tmux (TMUX set, or TERM=tmux-*) or GNU screen (STY set).
bool InsideMultiplexer();

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_MULTIPLEXER_H_

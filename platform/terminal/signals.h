// The terminal host's signals. Handlers only write the signal number into a
// pipe, which the host reads when it waits; nothing is drawn from a handler.
// A crash signal first gives the terminal back (bytes and modes prepared in
// advance), then ends the process as the signal would have.
#ifndef RAVINELO_PLATFORM_TERMINAL_SIGNALS_H_
#define RAVINELO_PLATFORM_TERMINAL_SIGNALS_H_

#include <termios.h>

#include <string_view>
#include <vector>

namespace ravinelo {

// Takes SIGINT, SIGHUP, SIGTERM and SIGWINCH (passed on to ncurses' own
// handler, which must be installed by now) into the pipe, ignores SIGPIPE and
// prepares the crash signals to write `crash_restore` to `tty_fd` and set its
// modes back to `found_modes`.
void InstallSignalHandlers(int tty_fd, const termios& found_modes,
                           std::string_view crash_restore);

// Puts back the handlers found at installation and closes the pipe.
void RemoveSignalHandlers();

// The terminal has been given back: a crash now leaves it alone.
void ForgetCrashTerminal();

// The end of the pipe to wait on; -1 when it could not be made.
int SignalFd();

// The signals that arrived since the last call, in order.
std::vector<int> TakeSignals();

}  // namespace ravinelo

#endif  // RAVINELO_PLATFORM_TERMINAL_SIGNALS_H_

// The terminal host's signals. Nothing is drawn from a handler.
// - SIGINT (Ctrl+Break) and SIGWINCH go into a pipe, which the host reads
//   when it waits.
// - SIGHUP and SIGTERM end the program at once: while the host waits they go
//   into the pipe, so that the program ends through its own closing
//   sequence; at any other moment (a long file operation, a blocked system
//   call) the handler gives the terminal back and ends the process itself.
// - Every other signal that ends a process first gives the terminal back
//   (bytes and modes prepared in advance), then ends the process as the
//   signal would have.
#ifndef RAVINELO_HOSTS_TERMINAL_SIGNALS_H_
#define RAVINELO_HOSTS_TERMINAL_SIGNALS_H_

#include <termios.h>

#include <string_view>
#include <vector>

namespace ravinelo {

// Makes the pipe. Throws std::runtime_error when it cannot be made.
void OpenSignalPipe();

// Installs the handlers (SIGWINCH is passed on to ncurses' own handler,
// which must be installed by now), ignores SIGPIPE, and prepares the end by
// a signal to write `restore` to `tty_fd` and set its modes back to
// `found_modes`.
void InstallSignalHandlers(int tty_fd, const termios& found_modes,
                           std::string_view restore);

// Puts back the handlers found at installation, if any, and closes the pipe.
void RemoveSignalHandlers();

// The terminal has been given back: an end by a signal now leaves it alone.
void ForgetCrashTerminal();

// The end of the pipe to wait on.
int SignalFd();

// Whether the host is waiting in poll() on SignalFd(), where SIGHUP and
// SIGTERM are left to it.
void SetWaiting(bool waiting);

// The signals that arrived since the last call, in order.
std::vector<int> TakeSignals();

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_SIGNALS_H_

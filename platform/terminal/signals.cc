/*
 * Turns signals into bytes that ordinary code can read, and gives the terminal back when the
 * program crashes. The handlers for stop signals and window changes write the signal number into a
 * pipe; SignalFd exposes its read end and TakeSignals empties it. OnCrash instead works from a
 * descriptor, modes and escape sequence that InstallSignalHandlers stored beforehand.
 * RemoveSignalHandlers puts back the saved actions, so it must follow an installation.
 */
#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ravinelo {
namespace {

int g_signal_pipe[2] = {-1, -1};
struct sigaction g_curses_winch;  // ncurses' own SIGWINCH handler, chained

// For a crash: what gives the terminal back, prepared in advance.
int g_crash_tty_fd = -1;
termios g_found_termios;
char g_crash_sequence[512];
std::size_t g_crash_sequence_length = 0;

constexpr int kStopSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGWINCH};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
struct sigaction g_previous[65];

// Runs inside signal handlers, so it makes only the async-signal-safe write and preserves errno
// for the code it interrupted. The pipe does not block: when it is full, the byte is dropped.
void NoteSignal(int signal_number) {
  const int saved_errno = errno;
  const auto byte = static_cast<unsigned char>(signal_number);
  [[maybe_unused]] ssize_t ignored = write(g_signal_pipe[1], &byte, 1);
  errno = saved_errno;
}

void OnStopSignal(int signal_number) { NoteSignal(signal_number); }

void OnWindowChange(int signal_number) {
  // ncurses notes the new size and reports it as KEY_RESIZE on the next read.
  if (!(g_curses_winch.sa_flags & SA_SIGINFO) &&
      g_curses_winch.sa_handler != SIG_DFL &&
      g_curses_winch.sa_handler != SIG_IGN) {
    g_curses_winch.sa_handler(signal_number);
  }
  NoteSignal(signal_number);
}

// Uses only async-signal-safe calls. Raising the signal again under its default action makes the
// process end with the original signal as its status.
void OnCrash(int signal_number) {
  if (g_crash_tty_fd >= 0) {
    [[maybe_unused]] ssize_t ignored =
        write(g_crash_tty_fd, g_crash_sequence, g_crash_sequence_length);
    tcsetattr(g_crash_tty_fd, TCSANOW, &g_found_termios);
  }
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, &g_previous[signal_number]);
}

}  // namespace

void InstallSignalHandlers(int tty_fd, const termios& found_modes,
                           std::string_view crash_restore) {
  g_found_termios = found_modes;
  // A sequence over 512 bytes is left out whole, not cut; OnCrash still restores the modes.
  g_crash_sequence_length = crash_restore.size() <= sizeof g_crash_sequence
                                ? crash_restore.size()
                                : 0;
  std::memcpy(g_crash_sequence, crash_restore.data(), g_crash_sequence_length);
  g_crash_tty_fd = tty_fd;

  if (pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_signal_pipe[0] = g_signal_pipe[1] = -1;
  }
  // These replace ncurses' handlers; SIGWINCH passes on to ncurses' own.
  sigaction(SIGWINCH, nullptr, &g_curses_winch);
  // OnWindowChange needs the old SIGWINCH action, so it is read before this loop replaces it.
  for (int signal_number : kStopSignals) {
    Install(signal_number,
            signal_number == SIGWINCH ? OnWindowChange : OnStopSignal,
            SA_RESTART);
  }
  for (int signal_number : kCrashSignals) {
    // SA_RESETHAND gives a second crash inside OnCrash the default action, and SA_NODEFER lets its
    // raise take effect at once.
    Install(signal_number, OnCrash, SA_RESETHAND | SA_NODEFER);
  }
  // Writing to a closed pipe then fails with EPIPE instead of ending the process.
  Install(SIGPIPE, SIG_IGN, 0);
}

void RemoveSignalHandlers() {
  for (int signal_number : kStopSignals) {
    sigaction(signal_number, &g_previous[signal_number], nullptr);
  }
  for (int signal_number : kCrashSignals) {
    sigaction(signal_number, &g_previous[signal_number], nullptr);
  }
  sigaction(SIGPIPE, &g_previous[SIGPIPE], nullptr);
  g_crash_tty_fd = -1;
  // The pipe closes after the old actions are back, so that no handler writes to a closed
  // descriptor.
  for (int& fd : g_signal_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void ForgetCrashTerminal() { g_crash_tty_fd = -1; }

int SignalFd() { return g_signal_pipe[0]; }

std::vector<int> TakeSignals() {
  std::vector<int> taken;
  unsigned char signals[64];
  while (true) {
    const ssize_t n = read(g_signal_pipe[0], signals, sizeof signals);
    if (n < 0 && errno == EINTR) continue;
    // An empty pipe ends the loop with EAGAIN. 70 waiting bytes are taken as 64 and then 6,
    // repeats included.
    if (n <= 0) break;
    taken.insert(taken.end(), signals, signals + n);
  }
  return taken;
}

}  // namespace ravinelo

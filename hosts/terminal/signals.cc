#include "hosts/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace ravinelo {
namespace {

int g_signal_pipe[2] = {-1, -1};
struct sigaction g_curses_winch;  // ncurses' own SIGWINCH handler, chained

// For an end by a signal: what gives the terminal back, prepared in advance.
int g_crash_tty_fd = -1;
termios g_found_termios;
char g_crash_sequence[512];
std::size_t g_crash_sequence_length = 0;
volatile sig_atomic_t g_waiting = 0;
bool g_installed = false;

constexpr int kStopSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGWINCH};
// The signals whose default action ends the process, apart from the stop
// signals, SIGPIPE (ignored), SIGXFSZ (ignored, so that a file-size limit is
// a failed write) and the real-time signals, which come on top.
constexpr int kEndingSignals[] = {
    SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
    SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGSTKFLT, SIGXCPU,
    SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
struct sigaction g_previous[_NSIG];

template <typename Function>
void ForEachEndingSignal(Function function) {
  for (int signal_number : kEndingSignals) function(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX;
       ++signal_number) {
    function(signal_number);
  }
}

// Gives the terminal back from a handler: async-signal-safe calls only.
void RestoreTerminalNow() {
  if (g_crash_tty_fd < 0) return;
  [[maybe_unused]] ssize_t ignored =
      write(g_crash_tty_fd, g_crash_sequence, g_crash_sequence_length);
  tcsetattr(g_crash_tty_fd, TCSANOW, &g_found_termios);
}

void NoteSignal(int signal_number) {
  const int saved_errno = errno;
  const auto byte = static_cast<unsigned char>(signal_number);
  [[maybe_unused]] ssize_t ignored = write(g_signal_pipe[1], &byte, 1);
  errno = saved_errno;
}

void OnStopSignal(int signal_number) {
  if ((signal_number == SIGHUP || signal_number == SIGTERM) && !g_waiting) {
    RestoreTerminalNow();
    _exit(128 + signal_number);
  }
  NoteSignal(signal_number);
}

void OnWindowChange(int signal_number) {
  // ncurses notes the new size and reports it as KEY_RESIZE on the next read.
  if (!(g_curses_winch.sa_flags & SA_SIGINFO) &&
      g_curses_winch.sa_handler != SIG_DFL &&
      g_curses_winch.sa_handler != SIG_IGN) {
    g_curses_winch.sa_handler(signal_number);
  }
  NoteSignal(signal_number);
}

void OnEndingSignal(int signal_number) {
  RestoreTerminalNow();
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

void OpenSignalPipe() {
  if (pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_signal_pipe[0] = g_signal_pipe[1] = -1;
    throw std::runtime_error(std::string("cannot make the signal pipe: ") +
                             std::strerror(errno));
  }
}

void InstallSignalHandlers(int tty_fd, const termios& found_modes,
                           std::string_view restore) {
  g_found_termios = found_modes;
  g_crash_sequence_length =
      restore.size() <= sizeof g_crash_sequence ? restore.size() : 0;
  std::memcpy(g_crash_sequence, restore.data(), g_crash_sequence_length);
  g_crash_tty_fd = tty_fd;
  g_waiting = 0;
  // These replace ncurses' handlers; SIGWINCH passes on to ncurses' own.
  sigaction(SIGWINCH, nullptr, &g_curses_winch);
  for (int signal_number : kStopSignals) {
    Install(signal_number,
            signal_number == SIGWINCH ? OnWindowChange : OnStopSignal,
            SA_RESTART);
  }
  ForEachEndingSignal([](int signal_number) {
    // A signal ignored at start stays ignored.
    sigaction(signal_number, nullptr, &g_previous[signal_number]);
    if (g_previous[signal_number].sa_handler == SIG_IGN) return;
    Install(signal_number, OnEndingSignal, SA_RESETHAND | SA_NODEFER);
  });
  Install(SIGPIPE, SIG_IGN, 0);
  g_installed = true;
}

void RemoveSignalHandlers() {
  if (g_installed) {
    for (int signal_number : kStopSignals) {
      sigaction(signal_number, &g_previous[signal_number], nullptr);
    }
    ForEachEndingSignal([](int signal_number) {
      sigaction(signal_number, &g_previous[signal_number], nullptr);
    });
    sigaction(SIGPIPE, &g_previous[SIGPIPE], nullptr);
    g_installed = false;
  }
  g_crash_tty_fd = -1;
  for (int& fd : g_signal_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void ForgetCrashTerminal() { g_crash_tty_fd = -1; }

int SignalFd() { return g_signal_pipe[0]; }

void SetWaiting(bool waiting) { g_waiting = waiting ? 1 : 0; }

std::vector<int> TakeSignals() {
  std::vector<int> taken;
  unsigned char signals[64];
  while (true) {
    const ssize_t n = read(g_signal_pipe[0], signals, sizeof signals);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    taken.insert(taken.end(), signals, signals + n);
  }
  return taken;
}

}  // namespace ravinelo

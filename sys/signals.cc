#include "sys/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "sys/messages.h"
#include "sys/terminal_restore.h"

namespace ravinelo {

// What the handlers note is lock-free, so that a handler may touch it on any
// thread.
struct SignalState {
  std::atomic<int> breaks{0};
  std::atomic<bool> resized{false};
  std::atomic<int> end{0};
  std::atomic<int> wake_at_end_fd{-1};
  int pipe[2] = {-1, -1};
  bool installed = false;
  struct sigaction chained_winch;  // ncurses' own SIGWINCH handler
  struct sigaction previous[_NSIG];
};

namespace {

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

SignalState g_own_state;
SignalState* g_state = &g_own_state;

constexpr int kNotedSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGWINCH};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
// The signals whose default action ends the process, apart from the noted
// and ignored ones; the real-time signals come on top.
constexpr int kEndingSignals[] = {
    SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
    SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGSTKFLT, SIGXCPU,
    SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

template <typename Function>
void ForEachEndingSignal(Function function) {
  for (int signal_number : kEndingSignals) function(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX;
       ++signal_number) {
    function(signal_number);
  }
}

// A byte into `fd`, keeping errno: async-signal-safe.
void WriteByte(int fd, unsigned char byte) {
  if (fd < 0) return;
  const int saved_errno = errno;
  [[maybe_unused]] ssize_t ignored = write(fd, &byte, 1);
  errno = saved_errno;
}

// Wakes a host's wait: async-signal-safe.
void Wake(int signal_number) {
  WriteByte(g_state->pipe[1], static_cast<unsigned char>(signal_number));
}

// Notes the first end asked for, and wakes who waits for it.
void NoteFirstEnd(int signal_number) {
  int none = 0;
  if (g_state->end.compare_exchange_strong(none, signal_number)) {
    WriteByte(g_state->wake_at_end_fd.load(), 1);
  }
}

void OnBreak(int signal_number) {
  g_state->breaks.fetch_add(1);
  Wake(signal_number);
}

void OnEnd(int signal_number) {
  NoteFirstEnd(signal_number);
  Wake(signal_number);
}

void OnWindowChange(int signal_number) {
  // ncurses notes the new size for itself.
  const struct sigaction& chained = g_state->chained_winch;
  if (!(chained.sa_flags & SA_SIGINFO) && chained.sa_handler != SIG_DFL &&
      chained.sa_handler != SIG_IGN) {
    chained.sa_handler(signal_number);
  }
  g_state->resized = true;
  Wake(signal_number);
}

// Gives the terminal back from a handler: async-signal-safe calls only.
void OnEndingSignal(int signal_number) {
  RestoreTerminalAtCrash();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, &g_state->previous[signal_number]);
}

void ForgetNotes() {
  g_state->breaks = 0;
  g_state->resized = false;
  g_state->end = 0;
}

}  // namespace

SignalState& CurrentSignalState() { return *g_state; }

void UseSignalState(SignalState& state) { g_state = &state; }

void OpenSignalPipe() {
  int* fds = g_state->pipe;
  if (fds[0] >= 0) return;
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    fds[0] = fds[1] = -1;
    throw std::runtime_error(
        Message("cannot make the signal pipe: {1}", {std::strerror(errno)}));
  }
}

void InstallSignalHandlers() {
  OpenSignalPipe();
  ForgetNotes();
  sigaction(SIGWINCH, nullptr, &g_state->chained_winch);
  for (int signal_number : kNotedSignals) {
    Install(signal_number,
            signal_number == SIGINT     ? OnBreak
            : signal_number == SIGWINCH ? OnWindowChange
                                        : OnEnd,
            SA_RESTART);
  }
  ForEachEndingSignal([](int signal_number) {
    // A signal ignored at start stays ignored.
    struct sigaction& previous = g_state->previous[signal_number];
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) return;
    Install(signal_number, OnEndingSignal, SA_RESETHAND | SA_NODEFER);
  });
  for (int signal_number : kIgnoredSignals) {
    Install(signal_number, SIG_IGN, 0);
  }
  g_state->installed = true;
}

void RemoveSignalHandlers() {
  if (g_state->installed) {
    const struct sigaction* previous = g_state->previous;
    for (int signal_number : kNotedSignals) {
      sigaction(signal_number, &previous[signal_number], nullptr);
    }
    ForEachEndingSignal([previous](int signal_number) {
      sigaction(signal_number, &previous[signal_number], nullptr);
    });
    // SIGXFSZ stays ignored: a file-size limit is a failed write to the end.
    sigaction(SIGPIPE, &previous[SIGPIPE], nullptr);
    g_state->installed = false;
  }
  ForgetCrashRestore();
  ForgetNotes();
  for (int& fd : g_state->pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int SignalFd() { return g_state->pipe[0]; }

void DrainSignalFd() {
  unsigned char bytes[64];
  while (true) {
    const ssize_t n = read(g_state->pipe[0], bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
  }
}

NotedSignals TakeNotedSignals() {
  return {g_state->breaks.exchange(0), g_state->resized.exchange(false)};
}

int EndRequested() { return g_state->end.load(); }

void NoteEnd(int signal_number) { NoteFirstEnd(signal_number); }

void WakeAtEnd(int fd) { g_state->wake_at_end_fd = fd; }

}  // namespace ravinelo

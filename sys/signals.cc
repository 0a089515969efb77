#include "sys/signals.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace ravinelo {
namespace {

using Clock = std::chrono::steady_clock;

// What the handlers note. Lock-free, so that a handler may touch them on any
// thread.
std::atomic<int> g_breaks{0};
std::atomic<bool> g_resized{false};
std::atomic<int> g_end{0};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

int g_signal_pipe[2] = {-1, -1};
struct sigaction g_chained_winch;  // ncurses' own SIGWINCH handler

// For an end by another signal: what gives the terminal back, prepared in
// advance.
std::atomic<int> g_crash_tty_fd{-1};
termios g_found_termios;
char g_crash_sequence[512];
std::size_t g_crash_sequence_length = 0;

bool g_installed = false;
// The descriptor a write gave up on once the end was asked for.
int g_given_up_fd = -1;

// The watch over a library's output (CutOffStuckOutput): a pipe whose byte
// tells the watcher that an end was asked for (and, with a byte from
// RemoveSignalHandlers, that it is to stop), the descriptor it guards, and
// whether the library is writing.
int g_end_pipe[2] = {-1, -1};
int g_guarded_fd = -1;
int g_null_fd = -1;
pthread_t g_writer_thread;
std::thread g_watcher;
std::atomic<bool> g_in_library_output{false};
std::atomic<bool> g_stop_watching{false};
std::atomic<bool> g_cut_off{false};
// Wakes a blocked write without any other effect.
constexpr int kWakeSignal = SIGURG;

constexpr int kNotedSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGWINCH};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
// The signals whose default action ends the process, apart from the noted
// and ignored ones; the real-time signals come on top.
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

// Wakes a host's wait: async-signal-safe.
void Wake(int signal_number) {
  const int saved_errno = errno;
  const auto byte = static_cast<unsigned char>(signal_number);
  [[maybe_unused]] ssize_t ignored = write(g_signal_pipe[1], &byte, 1);
  errno = saved_errno;
}

void OnBreak(int signal_number) {
  g_breaks.fetch_add(1);
  Wake(signal_number);
}

// Tells the watcher of a library's output that the end was asked for.
void WakeWatcher() {
  if (g_end_pipe[1] < 0) return;
  const int saved_errno = errno;
  const unsigned char byte = 1;
  [[maybe_unused]] ssize_t ignored = write(g_end_pipe[1], &byte, 1);
  errno = saved_errno;
}

void OnEnd(int signal_number) {
  int none = 0;
  if (g_end.compare_exchange_strong(none, signal_number)) WakeWatcher();
  Wake(signal_number);
}

void OnWake(int) {}

void OnWindowChange(int signal_number) {
  // ncurses notes the new size for itself.
  if (!(g_chained_winch.sa_flags & SA_SIGINFO) &&
      g_chained_winch.sa_handler != SIG_DFL &&
      g_chained_winch.sa_handler != SIG_IGN) {
    g_chained_winch.sa_handler(signal_number);
  }
  g_resized = true;
  Wake(signal_number);
}

// Gives the terminal back from a handler: async-signal-safe calls only.
void OnEndingSignal(int signal_number) {
  const int tty_fd = g_crash_tty_fd.load();
  if (tty_fd >= 0) {
    [[maybe_unused]] ssize_t ignored =
        write(tty_fd, g_crash_sequence, g_crash_sequence_length);
    tcsetattr(tty_fd, TCSANOW, &g_found_termios);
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

// The watcher's thread: once an end is asked for, cuts off the library's
// output when it has gone on for kWriteGraceAtEnd.
void WatchLibraryOutput() {
  pollfd woken{g_end_pipe[0], POLLIN, 0};
  while (poll(&woken, 1, -1) < 0 && errno == EINTR) {
  }
  std::optional<Clock::time_point> writing_since;
  while (!g_stop_watching && !g_cut_off) {
    if (g_in_library_output) {
      const auto now = Clock::now();
      if (!writing_since) writing_since = now;
      if (now - *writing_since >= kWriteGraceAtEnd) {
        dup2(g_null_fd, g_guarded_fd);
        g_cut_off = true;
        pthread_kill(g_writer_thread, kWakeSignal);
        return;
      }
    } else {
      writing_since.reset();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void StopWatching() {
  if (g_watcher.joinable()) {
    g_stop_watching = true;
    WakeWatcher();
    g_watcher.join();
  }
  for (int* fd : {&g_end_pipe[0], &g_end_pipe[1], &g_null_fd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  g_guarded_fd = -1;
  g_stop_watching = false;
  g_cut_off = false;
}

void ForgetNotes() {
  g_breaks = 0;
  g_resized = false;
  g_end = 0;
  g_given_up_fd = -1;
}

}  // namespace

void OpenSignalPipe() {
  if (g_signal_pipe[0] >= 0) return;
  if (pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_signal_pipe[0] = g_signal_pipe[1] = -1;
    throw std::runtime_error(std::string("cannot make the signal pipe: ") +
                             std::strerror(errno));
  }
}

void InstallSignalHandlers() {
  OpenSignalPipe();
  ForgetNotes();
  sigaction(SIGWINCH, nullptr, &g_chained_winch);
  for (int signal_number : kNotedSignals) {
    Install(signal_number,
            signal_number == SIGINT     ? OnBreak
            : signal_number == SIGWINCH ? OnWindowChange
                                        : OnEnd,
            SA_RESTART);
  }
  ForEachEndingSignal([](int signal_number) {
    // A signal ignored at start stays ignored.
    sigaction(signal_number, nullptr, &g_previous[signal_number]);
    if (g_previous[signal_number].sa_handler == SIG_IGN) return;
    Install(signal_number, OnEndingSignal, SA_RESETHAND | SA_NODEFER);
  });
  for (int signal_number : kIgnoredSignals) {
    Install(signal_number, SIG_IGN, 0);
  }
  Install(kWakeSignal, OnWake, SA_RESTART);
  g_installed = true;
}

void RemoveSignalHandlers() {
  if (g_installed) {
    for (int signal_number : kNotedSignals) {
      sigaction(signal_number, &g_previous[signal_number], nullptr);
    }
    ForEachEndingSignal([](int signal_number) {
      sigaction(signal_number, &g_previous[signal_number], nullptr);
    });
    // SIGXFSZ stays ignored: a file-size limit is a failed write to the end.
    sigaction(SIGPIPE, &g_previous[SIGPIPE], nullptr);
    sigaction(kWakeSignal, &g_previous[kWakeSignal], nullptr);
    g_installed = false;
  }
  StopWatching();
  ForgetCrashRestore();
  ForgetNotes();
  for (int& fd : g_signal_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void SetCrashRestore(int tty_fd, const termios& found_modes,
                     std::string_view restore) {
  g_crash_tty_fd = -1;
  g_found_termios = found_modes;
  g_crash_sequence_length =
      restore.size() <= sizeof g_crash_sequence ? restore.size() : 0;
  std::memcpy(g_crash_sequence, restore.data(), g_crash_sequence_length);
  g_crash_tty_fd = tty_fd;
}

void ForgetCrashRestore() { g_crash_tty_fd = -1; }

int SignalFd() { return g_signal_pipe[0]; }

void DrainSignalFd() {
  unsigned char bytes[64];
  while (true) {
    const ssize_t n = read(g_signal_pipe[0], bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
  }
}

NotedSignals TakeNotedSignals() {
  return {g_breaks.exchange(0), g_resized.exchange(false)};
}

int EndRequested() { return g_end.load(); }

void NoteEnd(int signal_number) {
  int none = 0;
  if (g_end.compare_exchange_strong(none, signal_number)) WakeWatcher();
}

void CutOffStuckOutput(int fd) {
  StopWatching();
  if (pipe2(g_end_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_end_pipe[0] = g_end_pipe[1] = -1;
    throw std::runtime_error(std::string("cannot make the signal pipe: ") +
                             std::strerror(errno));
  }
  g_null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (g_null_fd < 0) {
    const int error = errno;
    StopWatching();
    throw std::runtime_error(std::string("cannot open /dev/null: ") +
                             std::strerror(error));
  }
  g_guarded_fd = fd;
  g_writer_thread = pthread_self();
  g_watcher = std::thread(WatchLibraryOutput);
  // An end asked for before the watch began.
  if (EndRequested() != 0) WakeWatcher();
}

bool OutputCutOff() { return g_cut_off; }

LibraryOutput::LibraryOutput() { g_in_library_output = true; }
LibraryOutput::~LibraryOutput() { g_in_library_output = false; }

bool WriteOutput(int fd, std::string_view bytes) {
  // A wait for the descriptor goes in short steps: a signal that asks for
  // the end may have been taken by another thread and interrupt nothing.
  constexpr int kStepMs = 100;
  std::optional<Clock::time_point> stalled_since;
  while (!bytes.empty()) {
    const bool ending = EndRequested() != 0;
    if (ending && fd == g_given_up_fd) return false;
    pollfd ready{fd, POLLOUT, 0};
    const int polled = poll(&ready, 1, kStepMs);
    if (polled < 0 && errno != EINTR) return false;
    if (polled <= 0) {
      if (EndRequested() == 0) continue;
      const auto now = Clock::now();
      if (!stalled_since) stalled_since = now;
      if (now - *stalled_since >= kWriteGraceAtEnd) {
        g_given_up_fd = fd;
        errno = ETIMEDOUT;
        return false;
      }
      continue;
    }
    // At most what a pipe takes at once, so that a blocking descriptor found
    // ready does not block for the rest.
    const ssize_t n =
        write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n == 0) errno = ENOSPC;  // a write that takes nothing has no room
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    stalled_since.reset();
  }
  return true;
}

}  // namespace ravinelo

#include "sys/stuck_output.h"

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

#include "sys/messages.h"
#include "sys/signals.h"

namespace ravinelo {
namespace {

using Clock = std::chrono::steady_clock;

// The descriptor a write gave up on once the end was asked for.
int g_given_up_fd = -1;

// The watch over a library's output (CutOffStuckOutput): a pipe whose byte
// tells the watcher that an end was asked for (and, with a byte from
// ForgetStuckOutput, that it is to stop), the descriptor it guards, and
// whether the library is writing.
int g_end_pipe[2] = {-1, -1};
int g_guarded_fd = -1;
int g_null_fd = -1;
pthread_t g_writer_thread;
std::thread g_watcher;
std::atomic<bool> g_in_library_output{false};
std::atomic<bool> g_stop_watching{false};
std::atomic<bool> g_cut_off{false};
// Wakes a blocked write without any other effect: the write is restarted on
// the descriptor, which leads to /dev/null by then.
constexpr int kWakeSignal = SIGURG;
struct sigaction g_previous_wake;
bool g_wake_installed = false;

void OnWake(int) {}

// Wakes the watcher: async-signal-safe.
void WakeWatcher() {
  if (g_end_pipe[1] < 0) return;
  const int saved_errno = errno;
  const unsigned char byte = 1;
  [[maybe_unused]] ssize_t ignored = write(g_end_pipe[1], &byte, 1);
  errno = saved_errno;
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

}  // namespace

void ForgetStuckOutput() {
  WakeAtEnd(-1);
  if (g_watcher.joinable()) {
    g_stop_watching = true;
    WakeWatcher();
    g_watcher.join();
  }
  for (int* fd : {&g_end_pipe[0], &g_end_pipe[1], &g_null_fd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (g_wake_installed) {
    sigaction(kWakeSignal, &g_previous_wake, nullptr);
    g_wake_installed = false;
  }
  g_guarded_fd = -1;
  g_stop_watching = false;
  g_cut_off = false;
  g_given_up_fd = -1;
}

void CutOffStuckOutput(int fd) {
  ForgetStuckOutput();
  if (pipe2(g_end_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_end_pipe[0] = g_end_pipe[1] = -1;
    throw std::runtime_error(
        Message("cannot make the signal pipe: {1}", {std::strerror(errno)}));
  }
  g_null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (g_null_fd < 0) {
    const int error = errno;
    ForgetStuckOutput();
    throw std::runtime_error(
        Message("cannot open /dev/null: {1}", {std::strerror(error)}));
  }
  struct sigaction wake {};
  wake.sa_handler = OnWake;
  sigemptyset(&wake.sa_mask);
  wake.sa_flags = SA_RESTART;
  sigaction(kWakeSignal, &wake, &g_previous_wake);
  g_wake_installed = true;
  g_guarded_fd = fd;
  g_writer_thread = pthread_self();
  g_watcher = std::thread(WatchLibraryOutput);
  WakeAtEnd(g_end_pipe[1]);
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

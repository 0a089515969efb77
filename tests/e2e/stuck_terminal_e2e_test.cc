// A terminal that stops reading: the program's writes to it block, and
// SIGTERM must still end it, with the exit status of that signal, rather than
// leave it hanging in its own output for ever.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "tests/bench/pty_program.h"
#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The system call `pid` is blocked in, or -1 when it runs.
long BlockedIn(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(file >> number)) return -1;
  return number;
}

// The exit status of `pid` once it has ended, left for the owner to reap;
// -1 at the deadline.
int ExitStatusWithin(pid_t pid, milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (Clock::now() < end) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info,
               WEXITED | WNOWAIT | WNOHANG) == 0 &&
        info.si_pid == pid) {
      return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  return -1;
}

TEST(StuckTerminalTest, SigtermEndsTheProgramBlockedInItsOutput) {
  bench::PtyOptions options;
  options.argv = {RavineloBinary()};
  options.environment = {{"TERM", "xterm-256color"}};
  bench::PtyProgram program(options);
  ASSERT_TRUE(program.running());
  ASSERT_TRUE(bench::ReachMenu(program));
  // From here nothing is read: every new size redraws the whole screen
  // until the terminal's buffer is full and a write of the screen blocks.
  const auto end = Clock::now() + std::chrono::seconds(10);
  for (int k = 0; BlockedIn(program.pid()) != SYS_write; ++k) {
    ASSERT_LT(Clock::now(), end) << "the output never blocked";
    program.Resize(k % 2 == 0 ? 81 : 80, 25);
    std::this_thread::sleep_for(milliseconds(5));
  }
  std::this_thread::sleep_for(milliseconds(200));
  ASSERT_EQ(BlockedIn(program.pid()), SYS_write);

  kill(program.pid(), SIGTERM);
  EXPECT_EQ(ExitStatusWithin(program.pid(), milliseconds(5000)), 128 + SIGTERM);
}

}  // namespace
}  // namespace ravinelo::testing

#include "sys/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "sys/terminal_restore.h"

namespace ravinelo {
namespace {

// The handlers installed for one test, removed after it.
class SignalsTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallSignalHandlers(); }
  void TearDown() override { RemoveSignalHandlers(); }
};

bool Readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN);
}

TEST_F(SignalsTest, HandlersOnlyNoteWhatCame) {
  EXPECT_FALSE(Readable(SignalFd()));
  raise(SIGINT);
  raise(SIGINT);
  raise(SIGWINCH);
  raise(SIGTERM);
  raise(SIGHUP);
  EXPECT_TRUE(Readable(SignalFd()));
  const NotedSignals noted = TakeNotedSignals();
  EXPECT_EQ(noted.breaks, 2);
  EXPECT_TRUE(noted.resized);
  const NotedSignals again = TakeNotedSignals();
  EXPECT_EQ(again.breaks, 0);
  EXPECT_FALSE(again.resized);
  // The first end asked for is the one kept, and it stays noted.
  EXPECT_EQ(EndRequested(), SIGTERM);
  EXPECT_EQ(EndRequested(), SIGTERM);
  DrainSignalFd();
  EXPECT_FALSE(Readable(SignalFd()));
  EXPECT_EQ(EndRequested(), SIGTERM);
}

TEST_F(SignalsTest, NewHandlersForgetEarlierEnds) {
  NoteEnd(SIGHUP);
  NoteEnd(SIGTERM);
  EXPECT_EQ(EndRequested(), SIGHUP);
  RemoveSignalHandlers();
  InstallSignalHandlers();
  EXPECT_EQ(EndRequested(), 0);
}

// The descriptor given to WakeAtEnd gets a byte when the first end is
// noted, by a handler or by NoteEnd, and none for a later one.
TEST_F(SignalsTest, TheFirstEndWakesWhoWaitsForIt) {
  for (const bool by_handler : {true, false}) {
    RemoveSignalHandlers();
    InstallSignalHandlers();
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    WakeAtEnd(fds[1]);
    EXPECT_FALSE(Readable(fds[0]));
    raise(SIGINT);
    EXPECT_FALSE(Readable(fds[0])) << "a break is no end";
    if (by_handler) {
      raise(SIGTERM);
    } else {
      NoteEnd(SIGHUP);
    }
    char bytes[8];
    EXPECT_EQ(read(fds[0], bytes, sizeof bytes), 1) << by_handler;
    raise(SIGHUP);
    NoteEnd(SIGTERM);
    EXPECT_FALSE(Readable(fds[0])) << by_handler;
    WakeAtEnd(-1);
    close(fds[0]);
    close(fds[1]);
  }
}

// Any other ending signal writes the prepared restore bytes to the terminal
// before the process dies of it; a forgotten terminal is left alone.
TEST(EndingSignalTest, RestoresTheTerminalThenEndsAsTheSignalWould) {
  const struct {
    const char* name;
    bool forget;
    std::string expected;
  } kCases[] = {{"prepared", false, "restore"}, {"forgotten", true, ""}};
  for (const auto& c : kCases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      InstallSignalHandlers();
      SetCrashRestore(fds[1], TerminalModes{}, "restore");
      if (c.forget) ForgetCrashRestore();
      raise(SIGUSR1);
      _exit(0);
    }
    close(fds[1]);
    std::string written;
    char block[64];
    ssize_t n;
    while ((n = read(fds[0], block, sizeof block)) > 0)
      written.append(block, n);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1) << c.name;
    EXPECT_EQ(written, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace ravinelo

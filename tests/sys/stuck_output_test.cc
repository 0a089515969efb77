#include "sys/stuck_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "sys/signals.h"

namespace ravinelo {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The handlers installed for one test, removed with the watch after it.
class StuckOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallSignalHandlers(); }
  void TearDown() override {
    ForgetStuckOutput();
    RemoveSignalHandlers();
  }
};

// A pipe whose write end holds as much as it takes.
struct FullPipe {
  int fds[2] = {-1, -1};
  FullPipe() {
    EXPECT_EQ(pipe(fds), 0);
    const int flags = fcntl(fds[1], F_GETFL);
    fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(fds[1], block.data(), block.size()) > 0) {
    }
    fcntl(fds[1], F_SETFL, flags);  // blocking again, as a terminal is
  }
  ~FullPipe() {
    close(fds[0]);
    close(fds[1]);
  }
};

// A write blocked on a reader that stopped reading gives up once SIGTERM
// asks for the end, and later writes there give up at once.
TEST_F(StuckOutputTest, BlockedWriteGivesUpAfterTheEndIsAskedFor) {
  FullPipe pipe;
  std::thread signaller([] {
    std::this_thread::sleep_for(milliseconds(100));
    kill(getpid(), SIGTERM);
  });
  const auto start = Clock::now();
  EXPECT_FALSE(WriteOutput(pipe.fds[1], "more"));
  const auto took = Clock::now() - start;
  signaller.join();
  EXPECT_EQ(EndRequested(), SIGTERM);
  EXPECT_GE(took, kWriteGraceAtEnd);
  EXPECT_LT(took, kWriteGraceAtEnd + milliseconds(1500));

  const auto again = Clock::now();
  EXPECT_FALSE(WriteOutput(pipe.fds[1], "more"));
  EXPECT_LT(Clock::now() - again, milliseconds(50));
}

// A reader that keeps reading, however slowly, gets every byte even once
// the end is asked for.
TEST_F(StuckOutputTest, SlowReaderGetsEverythingAtTheEnd) {
  FullPipe pipe;
  NoteEnd(SIGTERM);
  std::atomic<std::size_t> read_bytes{0};
  std::thread reader([&] {
    char block[16384];
    while (true) {
      std::this_thread::sleep_for(milliseconds(40));
      const ssize_t n = read(pipe.fds[0], block, sizeof block);
      if (n <= 0) return;
      read_bytes += static_cast<std::size_t>(n);
    }
  });
  const std::string bytes(256 * 1024, 'y');
  EXPECT_TRUE(WriteOutput(pipe.fds[1], bytes));
  close(pipe.fds[1]);
  pipe.fds[1] = -1;
  reader.join();
  EXPECT_GE(read_bytes.load(), bytes.size());
}

// A library's own write loop, blocked on a reader that stopped reading, is
// cut off once the end is asked for: its write ends, into nothing.
TEST_F(StuckOutputTest, StuckLibraryOutputIsCutOffAtTheEnd) {
  FullPipe pipe;
  CutOffStuckOutput(pipe.fds[1]);
  std::thread signaller([] {
    std::this_thread::sleep_for(milliseconds(100));
    kill(getpid(), SIGTERM);
  });
  const std::string bytes(100000, 'z');
  std::size_t written = 0;
  const auto start = Clock::now();
  {
    const LibraryOutput output;
    while (written < bytes.size()) {
      const ssize_t n =
          write(pipe.fds[1], bytes.data() + written, bytes.size() - written);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
      } else if (errno != EINTR && errno != EAGAIN) {
        break;
      }
    }
  }
  const auto took = Clock::now() - start;
  signaller.join();
  EXPECT_EQ(written, bytes.size());
  EXPECT_TRUE(OutputCutOff());
  EXPECT_GE(took, kWriteGraceAtEnd);
  EXPECT_LT(took, kWriteGraceAtEnd + milliseconds(1500));
}

// Output outside a LibraryOutput, or before any end, is never cut off.
TEST_F(StuckOutputTest, OutputIsCutOffOnlyInsideALibraryWriteAtTheEnd) {
  FullPipe pipe;
  CutOffStuckOutput(pipe.fds[1]);
  {
    const LibraryOutput output;
    std::this_thread::sleep_for(kWriteGraceAtEnd + milliseconds(200));
  }
  NoteEnd(SIGTERM);
  std::this_thread::sleep_for(kWriteGraceAtEnd + milliseconds(200));
  EXPECT_FALSE(OutputCutOff());
}

}  // namespace
}  // namespace ravinelo

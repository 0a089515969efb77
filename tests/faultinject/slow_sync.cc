// A preload library that makes every fsync and fdatasync take
// RAVINELO_SLOW_SYNC_MS milliseconds, so that a test can signal the program
// while a save is under way. Before the first one waits it creates the file
// RAVINELO_SLOW_SYNC_MARK (when set), which tells the test that the save has
// begun. The wait is carried on through interruptions by signals.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

void SlowDown() {
  const char* delay = std::getenv("RAVINELO_SLOW_SYNC_MS");
  if (delay == nullptr) return;
  const int saved_errno = errno;
  if (const char* mark = std::getenv("RAVINELO_SLOW_SYNC_MARK")) {
    const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }
  const long milliseconds = std::atol(delay);
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += milliseconds / 1000;
  until.tv_nsec += (milliseconds % 1000) * 1000000;
  if (until.tv_nsec >= 1000000000) {
    until.tv_nsec -= 1000000000;
    ++until.tv_sec;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) ==
         EINTR) {
  }
  errno = saved_errno;
}

}  // namespace

extern "C" {

int fsync(int fd) {
  SlowDown();
  static auto* real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}

int fdatasync(int fd) {
  SlowDown();
  static auto* real =
      reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  return real(fd);
}

}  // extern "C"

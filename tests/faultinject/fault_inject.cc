// A preload library for the storage fault test: once armed, it counts the
// calls of open, openat, write, fsync, fdatasync, rename, close and unlink
// and makes the Nth of them fail with a chosen errno, doing nothing else.
// Not armed, every call goes straight through.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace {

bool armed = false;
long fail_at = 0;
int fail_errno = EIO;
long calls = 0;
bool fired = false;

bool ShouldFail() {
  if (!armed || ++calls != fail_at) return false;
  fired = true;
  errno = fail_errno;
  return true;
}

template <typename Function>
Function* Real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

mode_t ModeArgument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
}

}  // namespace

extern "C" {

void ravinelo_fault_arm(long call_number, int errno_value) {
  armed = true;
  fail_at = call_number;
  fail_errno = errno_value;
  calls = 0;
  fired = false;
}
void ravinelo_fault_disarm() { armed = false; }
int ravinelo_fault_fired() { return fired ? 1 : 0; }
long ravinelo_fault_calls() { return calls; }

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (ShouldFail()) return -1;
  static auto* real = Real<int(const char*, int, ...)>("open");
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (ShouldFail()) return -1;
  static auto* real = Real<int(const char*, int, ...)>("open64");
  return real(path, flags, mode);
}

int openat(int dir_fd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (ShouldFail()) return -1;
  static auto* real = Real<int(int, const char*, int, ...)>("openat");
  return real(dir_fd, path, flags, mode);
}

int openat64(int dir_fd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (ShouldFail()) return -1;
  static auto* real = Real<int(int, const char*, int, ...)>("openat64");
  return real(dir_fd, path, flags, mode);
}

ssize_t write(int fd, const void* bytes, size_t count) {
  if (ShouldFail()) return -1;
  static auto* real = Real<ssize_t(int, const void*, size_t)>("write");
  return real(fd, bytes, count);
}

int fsync(int fd) {
  if (ShouldFail()) return -1;
  static auto* real = Real<int(int)>("fsync");
  return real(fd);
}

int fdatasync(int fd) {
  if (ShouldFail()) return -1;
  static auto* real = Real<int(int)>("fdatasync");
  return real(fd);
}

int rename(const char* from, const char* to) {
  if (ShouldFail()) return -1;
  static auto* real = Real<int(const char*, const char*)>("rename");
  return real(from, to);
}

int close(int fd) {
  // A failing close still releases the descriptor, as close(2) does.
  static auto* real = Real<int(int)>("close");
  if (ShouldFail()) {
    const int saved = errno;
    real(fd);
    errno = saved;
    return -1;
  }
  return real(fd);
}

int unlink(const char* path) {
  if (ShouldFail()) return -1;
  static auto* real = Real<int(const char*)>("unlink");
  return real(path);
}

}  // extern "C"

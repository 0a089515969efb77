// A preload library for the storage fault tests: once armed, it counts the
// calls of open, openat, read, pread, write, pwrite, fsync, fdatasync,
// ftruncate, fchmod, rename, renameat, renameat2, close, unlink and unlinkat
// (or of one of them only; the variants of a call count under its plain
// name) and makes the Nth of them (or, for a call named with a leading "+",
// the Nth and every one after it) fail with a chosen errno, doing nothing
// else; a negative errno -S kills the process with signal S at the Nth call
// instead, before the call is made. Not armed, every call goes straight
// through.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

bool armed = false;
long fail_at = 0;
int fail_errno = EIO;
const char* counted_call = nullptr;  // nullptr: every wrapped call counts
bool from_then_on = false;           // every counted call from the Nth fails
long calls = 0;
const char* fired_call = nullptr;

// Counts a call of `call` (the open variants all count as "open") and
// tells whether it is the one to fail, with errno set for it.
bool ShouldFail(const char* call) {
  if (!armed) return false;
  if (counted_call != nullptr && std::strcmp(call, counted_call) != 0) {
    return false;
  }
  ++calls;
  if (from_then_on ? calls < fail_at : calls != fail_at) return false;
  if (fail_errno < 0) ::kill(::getpid(), -fail_errno);
  if (fired_call == nullptr) fired_call = call;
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

// Fails the `call_number`th counted call with `errno_value` (or kills the
// process, see above); `only_call` names the one call that is counted
// ("read", "open", ...; "+read": that one and every later one fails), or is
// null to count all of them.
void ravinelo_fault_arm(long call_number, int errno_value,
                        const char* only_call) {
  armed = true;
  fail_at = call_number;
  fail_errno = errno_value;
  from_then_on = only_call != nullptr && only_call[0] == '+';
  counted_call = from_then_on ? only_call + 1 : only_call;
  calls = 0;
  fired_call = nullptr;
}
void ravinelo_fault_disarm() { armed = false; }
// The call that was failed, or null when none was.
const char* ravinelo_fault_fired_call() { return fired_call; }
long ravinelo_fault_calls() { return calls; }

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (ShouldFail("open")) return -1;
  static auto* real = Real<int(const char*, int, ...)>("open");
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (ShouldFail("open")) return -1;
  static auto* real = Real<int(const char*, int, ...)>("open64");
  return real(path, flags, mode);
}

int openat(int dir_fd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (ShouldFail("open")) return -1;
  static auto* real = Real<int(int, const char*, int, ...)>("openat");
  return real(dir_fd, path, flags, mode);
}

int openat64(int dir_fd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (ShouldFail("open")) return -1;
  static auto* real = Real<int(int, const char*, int, ...)>("openat64");
  return real(dir_fd, path, flags, mode);
}

ssize_t read(int fd, void* bytes, size_t count) {
  if (ShouldFail("read")) return -1;
  static auto* real = Real<ssize_t(int, void*, size_t)>("read");
  return real(fd, bytes, count);
}

// What a fortified build calls in place of read.
ssize_t __read_chk(int fd, void* bytes, size_t count, size_t size) {
  if (ShouldFail("read")) return -1;
  static auto* real = Real<ssize_t(int, void*, size_t, size_t)>("__read_chk");
  return real(fd, bytes, count, size);
}

ssize_t write(int fd, const void* bytes, size_t count) {
  if (ShouldFail("write")) return -1;
  static auto* real = Real<ssize_t(int, const void*, size_t)>("write");
  return real(fd, bytes, count);
}

int fsync(int fd) {
  if (ShouldFail("fsync")) return -1;
  static auto* real = Real<int(int)>("fsync");
  return real(fd);
}

int fdatasync(int fd) {
  if (ShouldFail("fdatasync")) return -1;
  static auto* real = Real<int(int)>("fdatasync");
  return real(fd);
}

ssize_t pread(int fd, void* bytes, size_t count, off_t offset) {
  if (ShouldFail("pread")) return -1;
  static auto* real = Real<ssize_t(int, void*, size_t, off_t)>("pread");
  return real(fd, bytes, count, offset);
}

ssize_t pread64(int fd, void* bytes, size_t count, off_t offset) {
  if (ShouldFail("pread")) return -1;
  static auto* real = Real<ssize_t(int, void*, size_t, off_t)>("pread64");
  return real(fd, bytes, count, offset);
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  if (ShouldFail("pwrite")) return -1;
  static auto* real = Real<ssize_t(int, const void*, size_t, off_t)>("pwrite");
  return real(fd, bytes, count, offset);
}

ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t offset) {
  if (ShouldFail("pwrite")) return -1;
  static auto* real =
      Real<ssize_t(int, const void*, size_t, off_t)>("pwrite64");
  return real(fd, bytes, count, offset);
}

int ftruncate(int fd, off_t length) {
  if (ShouldFail("ftruncate")) return -1;
  static auto* real = Real<int(int, off_t)>("ftruncate");
  return real(fd, length);
}

int ftruncate64(int fd, off_t length) {
  if (ShouldFail("ftruncate")) return -1;
  static auto* real = Real<int(int, off_t)>("ftruncate64");
  return real(fd, length);
}

int fchmod(int fd, mode_t mode) {
  if (ShouldFail("fchmod")) return -1;
  static auto* real = Real<int(int, mode_t)>("fchmod");
  return real(fd, mode);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (ShouldFail("rename")) return -1;
  static auto* real = Real<int(int, const char*, int, const char*)>("renameat");
  return real(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to,
              unsigned int flags) {
  if (ShouldFail("rename")) return -1;
  static auto* real =
      Real<int(int, const char*, int, const char*, unsigned int)>("renameat2");
  return real(from_dir, from, to_dir, to, flags);
}

int unlinkat(int dir_fd, const char* path, int flags) {
  if (ShouldFail("unlink")) return -1;
  static auto* real = Real<int(int, const char*, int)>("unlinkat");
  return real(dir_fd, path, flags);
}

int rename(const char* from, const char* to) {
  if (ShouldFail("rename")) return -1;
  static auto* real = Real<int(const char*, const char*)>("rename");
  return real(from, to);
}

int close(int fd) {
  // A failing close still releases the descriptor, as close(2) does.
  static auto* real = Real<int(int)>("close");
  if (ShouldFail("close")) {
    const int saved = errno;
    real(fd);
    errno = saved;
    return -1;
  }
  return real(fd);
}

int unlink(const char* path) {
  if (ShouldFail("unlink")) return -1;
  static auto* real = Real<int(const char*)>("unlink");
  return real(path);
}

}  // extern "C"

// Another program holding a whole-file lock for writing on a file: a child
// process that takes the lock, says so, and keeps it until it is released
// or the holder is destroyed.
#ifndef RAVINELO_TESTS_SUPPORT_LOCK_HOLDER_H_
#define RAVINELO_TESTS_SUPPORT_LOCK_HOLDER_H_

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace ravinelo::testing {

class LockHolder {
 public:
  enum class Kind { kFlock, kRecordLock };

  explicit LockHolder(const std::filesystem::path& file,
                      Kind kind = Kind::kFlock) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const int fd = ::open(file.c_str(), O_RDWR);
      bool locked = false;
      if (kind == Kind::kFlock) {
        locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      } else {
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        locked = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
      }
      const char answer = locked ? 'y' : 'n';
      [[maybe_unused]] const auto written = ::write(ready[1], &answer, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    locked_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool locked() const { return locked_; }

  // Ends the other program, and with it its lock.
  void Release() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

}  // namespace ravinelo::testing

#endif  // RAVINELO_TESTS_SUPPORT_LOCK_HOLDER_H_

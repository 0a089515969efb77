// An open file descriptor that is closed when it goes out of scope.
#ifndef RAVINELO_SYS_DESCRIPTOR_H_
#define RAVINELO_SYS_DESCRIPTOR_H_

#include <utility>

#include "sys/retry.h"

namespace ravinelo {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = other.Release();
    }
    return *this;
  }
  ~Descriptor() { Close(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }
  // Closes it now: 0, or -1 with errno. Closing nothing succeeds.
  int Close() {
    if (fd_ < 0) return 0;
    return CloseDescriptor(Release());
  }

 private:
  int fd_ = -1;
};

}  // namespace ravinelo

#endif  // RAVINELO_SYS_DESCRIPTOR_H_

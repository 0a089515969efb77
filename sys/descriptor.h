// An open file descriptor that is closed when it goes out of scope, and the
// plain reads of one.
#ifndef RAVINELO_SYS_DESCRIPTOR_H_
#define RAVINELO_SYS_DESCRIPTOR_H_

#include <cstddef>
#include <string>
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

// Opens the file `path` to read, as it is (a FIFO waits for its writer).
// An invalid descriptor with errno on failure.
Descriptor OpenForReading(const std::string& path);

// A second descriptor of the open file `fd`, its position set to the
// start; it shares that position with `fd`. An invalid descriptor with errno
// on failure.
Descriptor ReadFromStart(int fd);

// Reads up to `size` bytes from `fd` into `buffer`; an interrupted read is
// made again. The number of bytes read, 0 at the end of the file, or -1 with
// errno on failure.
long ReadSome(int fd, void* buffer, std::size_t size);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_DESCRIPTOR_H_

#include "sys/descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ravinelo {

Descriptor OpenForReading(const std::string& path) {
  // A FIFO's open waits for its writer, and a signal may cut that wait.
  return Descriptor(RetryOnInterrupt(
      [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
}

Descriptor ReadFromStart(int fd) {
  Descriptor copy(
      RetryOnInterrupt([&] { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }));
  if (copy.valid() && ::lseek(copy.get(), 0, SEEK_SET) != 0) {
    const int cause = errno;
    copy.Close();
    errno = cause;
  }
  return copy;
}

long ReadSome(int fd, void* buffer, std::size_t size) {
  return RetryOnInterrupt([&] { return ::read(fd, buffer, size); });
}

}  // namespace ravinelo

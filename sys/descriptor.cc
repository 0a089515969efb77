#include "sys/descriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace ravinelo {

Descriptor OpenForReading(const std::string& path) {
  return Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

long ReadSome(int fd, void* buffer, std::size_t size) {
  return RetryOnInterrupt([&] { return ::read(fd, buffer, size); });
}

}  // namespace ravinelo

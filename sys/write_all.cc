#include "sys/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace ravinelo {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0)
      errno = ENOSPC;  // a write that takes nothing has run out of room
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace ravinelo

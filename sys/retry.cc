/*
 * Closes a descriptor once, taking an interrupted close as done.
 */
#include "sys/retry.h"

#include <unistd.h>

namespace ravinelo {

int CloseDescriptor(int fd) {
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return -1;
}

}  // namespace ravinelo

// System calls that a signal may interrupt (EINTR), carried on until they
// give a real answer.
#ifndef RAVINELO_SYS_RETRY_H_
#define RAVINELO_SYS_RETRY_H_

#include <cerrno>

namespace ravinelo {

// Calls `call` again for as long as it fails with EINTR; its last result.
template <typename Call>
auto RetryOnInterrupt(Call&& call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// close(2) that counts an interruption as done: Linux releases the
// descriptor before the interruption can happen, so closing it again could
// close a descriptor opened meanwhile. 0, or -1 with errno.
int CloseDescriptor(int fd);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_RETRY_H_

/*
 * Tests for and takes file locks without waiting, by flock and by a query for record locks.
 */
#include "sys/locks.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "sys/retry.h"

namespace ravinelo {

bool LockedByAnotherProgram(int fd, bool for_writing) {
  if (RetryOnInterrupt([&] {
        return ::flock(fd, (for_writing ? LOCK_EX : LOCK_SH) | LOCK_NB);
      }) != 0 &&
      errno == EWOULDBLOCK) {
    return true;
  }
  // Open-file-description locks see every record lock of other programs,
  // traditional ones included.
  struct flock lock = {};
  lock.l_type = for_writing ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  // F_OFD_GETLK takes no lock: it sets `l_type` to F_UNLCK when nothing conflicts. A failed query
  // counts as no lock.
  return RetryOnInterrupt([&] { return ::fcntl(fd, F_OFD_GETLK, &lock); }) ==
             0 &&
         lock.l_type != F_UNLCK;
}

bool LockWhileOpen(int fd) {
  return RetryOnInterrupt([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0;
}

}  // namespace ravinelo

// Locks that other programs hold on a file.
#ifndef RAVINELO_SYS_LOCKS_H_
#define RAVINELO_SYS_LOCKS_H_

namespace ravinelo {

// Whether another program holds a lock on the open file `fd` that excludes
// this use of it: reading (`for_writing` false) is excluded by an exclusive
// lock, replacing the file by any lock. flock and POSIX record locks both
// count; a file system without locks has none. The flock taken to find out
// stays with `fd` until it is closed.
bool LockedByAnotherProgram(int fd, bool for_writing);

// Takes an exclusive flock on the open file `fd` without waiting, held until
// `fd` is closed: it tells others that the file is in use. False when
// another holds one or the file system has none.
bool LockWhileOpen(int fd);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_LOCKS_H_

#include "sys/locks.h"

#include <windows.h>

#include "sys/win32/handles.h"

namespace ravinelo {
namespace {

// A lock of the whole file, as long as a file can be.
bool LockWhole(HANDLE handle, DWORD flags) {
  OVERLAPPED whole{};
  return LockFileEx(handle, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole);
}

}  // namespace

bool LockedByAnotherProgram(int fd, bool for_writing) {
  const HANDLE handle = HandleOf(fd);
  // Reading is kept from a file only by another's exclusive lock, which a
  // shared lock of ours meets; replacing by any, which an exclusive one
  // meets. The lock taken to find out is let go at once: Windows' locks
  // keep others from the bytes, not only from locks.
  if (!LockWhole(handle, for_writing ? LOCKFILE_EXCLUSIVE_LOCK : 0)) {
    return GetLastError() == ERROR_LOCK_VIOLATION;
  }
  OVERLAPPED whole{};
  UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole);
  return false;
}

bool LockWhileOpen(int fd) {
  return LockWhole(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK);
}

}  // namespace ravinelo

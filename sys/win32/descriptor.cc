#include "sys/descriptor.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <climits>

#include "sys/win32/errors.h"
#include "sys/win32/handles.h"
#include "sys/win32/text.h"

namespace ravinelo {

Descriptor OpenForReading(const std::string& path) {
  // Shared for every use, as a POSIX open is: another program may write,
  // rename or remove the file meanwhile.
  const HANDLE handle =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return Descriptor();
  }
  return Descriptor(DescriptorFor(handle, false));
}

Descriptor ReadFromStart(int fd) {
  // A duplicate handle is the same open file, and so shares its position.
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), HandleOf(fd), GetCurrentProcess(),
                       &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    FailWithLastError();
    return Descriptor();
  }
  if (!SetFilePointerEx(copy, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
    FailWithLastError();
    const int cause = errno;
    CloseHandle(copy);
    errno = cause;
    return Descriptor();
  }
  return Descriptor(DescriptorFor(copy, false));
}

long ReadSome(int fd, void* buffer, std::size_t size) {
  DWORD read = 0;
  const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, INT_MAX));
  if (!ReadFile(HandleOf(fd), buffer, wanted, &read, nullptr)) {
    // The writer of a pipe has gone: the end of the input.
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    FailWithLastError();
    return -1;
  }
  return static_cast<long>(read);
}

}  // namespace ravinelo

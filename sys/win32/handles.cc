#include "sys/win32/handles.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace ravinelo {

void* HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

int DescriptorFor(void* handle, bool for_writing) {
  const int fd =
      _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                      (for_writing ? _O_RDWR : _O_RDONLY) | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

}  // namespace ravinelo

/*
 * Turns run-time descriptors into Windows handles and back, and writes to a bare handle in pieces.
 */
#include "sys/win32/handles.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>

namespace ravinelo {

void* HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

int DescriptorFor(void* handle, bool for_writing) {
  const int fd =
      _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                      (for_writing ? _O_RDWR : _O_RDONLY) | _O_BINARY);
  // The descriptor owns the handle once made; on failure it is closed here, so callers never close
  // it.
  if (fd < 0) CloseHandle(handle);
  return fd;
}

bool WriteToHandle(void* handle, std::string_view bytes) {
  constexpr std::size_t kPiece = 1 << 16;
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto size =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kPiece));
    // Success with nothing written ends the loop too, which could otherwise spin forever.
    if (!WriteFile(static_cast<HANDLE>(handle), bytes.data(), size, &written,
                   nullptr) ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace ravinelo

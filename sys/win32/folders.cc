/*
 * Asks the open folder's handle for its path anew on each call, so a result kept over a rename
 * goes stale, and makes random names.
 */
#include "sys/win32/folders.h"

#include <windows.h>
// After windows.h, which it needs.
#include <ntsecapi.h>

#include <cerrno>
#include <vector>

#include "sys/win32/errors.h"
#include "sys/win32/handles.h"
#include "sys/win32/text.h"

namespace ravinelo {

std::wstring PathInFolder(int folder, const std::string& name) {
  std::vector<wchar_t> path(MAX_PATH);
  while (true) {
    const DWORD length = GetFinalPathNameByHandleW(
        HandleOf(folder), path.data(), static_cast<DWORD>(path.size()),
        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) {
      FailWithLastError();
      return {};
    }
    // A length that fits leaves out the closing null, one that does not counts it: a 300-letter
    // path first returns 301, then 300.
    if (length < path.size()) {
      std::wstring found(path.data(), length);
      // A drive's root ends in the separator already.
      if (!found.empty() && found.back() != L'\\') found += L'\\';
      return found + WideFromUtf8(name);
    }
    path.resize(length + 1);
  }
}

std::string RandomName(std::size_t count) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::vector<unsigned char> bytes(count);
  // RtlGenRandom, the system's generator (advapi32).
  if (!RtlGenRandom(bytes.data(), static_cast<ULONG>(bytes.size()))) {
    errno = EIO;
    return {};
  }
  std::string name;
  // Byte 61 gives 9 and 62 wraps to a; the closing null is never picked.
  for (unsigned char byte : bytes) name += kLetters[byte % 62];
  return name;
}

}  // namespace ravinelo

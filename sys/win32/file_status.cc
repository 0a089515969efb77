#include "sys/file_status.h"

#include <windows.h>

#include "sys/win32/errors.h"
#include "sys/win32/handles.h"
#include "sys/win32/text.h"

namespace ravinelo {
namespace {

// 100-nanosecond steps since 1601 as seconds and nanoseconds since 1970.
FileTime TimeOf(LARGE_INTEGER steps) {
  constexpr std::int64_t kStepsFrom1601To1970 = 116444736000000000;
  const std::int64_t since_1970 = steps.QuadPart - kStepsFrom1601To1970;
  std::int64_t seconds = since_1970 / 10000000;
  std::int64_t rest = since_1970 % 10000000;
  if (rest < 0) {
    rest += 10000000;
    --seconds;
  }
  return {seconds, rest * 100};
}

// The status of the open handle `handle`: its kind by its attributes (a
// reparse point, opened as itself, is a link), the read-only attribute as
// the write bits off, the identity by the volume's serial number and the
// file's index on it.
bool StatusOfHandle(HANDLE handle, FileStatus* status) {
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    *status = FileStatus{};
    status->kind = FileKind::kOther;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandle(handle, &info) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic,
                                    sizeof basic)) {
    return FailWithLastError();
  }
  const DWORD attributes = info.dwFileAttributes;
  FileStatus found;
  found.kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? FileKind::kLink
               : (attributes & FILE_ATTRIBUTE_DIRECTORY)   ? FileKind::kFolder
                                                           : FileKind::kRegular;
  found.permissions = found.kind == FileKind::kFolder ? 0777 : 0666;
  if (attributes & FILE_ATTRIBUTE_READONLY) found.permissions &= ~kAnyWrite;
  found.links = info.nNumberOfLinks;
  found.identity.device = info.dwVolumeSerialNumber;
  found.identity.inode =
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
      info.nFileIndexLow;
  found.identity.size = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
      info.nFileSizeLow);
  found.identity.modified = TimeOf(basic.LastWriteTime);
  found.identity.changed = TimeOf(basic.ChangeTime);
  *status = found;
  return true;
}

}  // namespace

bool StatusOf(int fd, FileStatus* status) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  return StatusOfHandle(handle, status);
}

bool StatusOfName(const std::string& path, FileStatus* status) {
  // Opened for its attributes only, shared for every use, a link (reparse
  // point) as itself.
  const HANDLE handle = CreateFileW(
      WideFromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FailWithLastError();
  const bool known = StatusOfHandle(handle, status);
  const int cause = errno;
  CloseHandle(handle);
  errno = cause;
  return known;
}

bool StatusIn(int folder, const std::string& name, FileStatus* status) {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetFinalPathNameByHandleW(
      HandleOf(folder), path, static_cast<DWORD>(std::size(path)),
      FILE_NAME_NORMALIZED);
  if (length == 0 || length >= std::size(path)) return FailWithLastError();
  return StatusOfName(
      Utf8FromWide(std::wstring_view(path, length)) + "\\" + name, status);
}

// Windows names users by security identifiers, not numbers: every file is
// taken as the user's own, and no number has a name.
OwnerId CurrentUser() { return 0; }

std::optional<std::string> UserName(OwnerId) { return std::nullopt; }

}  // namespace ravinelo

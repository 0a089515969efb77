#include "sys/folder_files.h"

#include <windows.h>

#include <cerrno>

#include "sys/file_status.h"
#include "sys/locks.h"
#include "sys/win32/errors.h"
#include "sys/win32/folders.h"
#include "sys/win32/handles.h"
#include "sys/win32/text.h"

namespace ravinelo {
namespace {

bool ForEachEntryAt(const std::wstring& folder,
                    const std::function<void(std::string_view name)>& visit) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return FailWithLastError();
  do {
    visit(Utf8FromWide(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

bool Move(int folder, const std::string& from, const std::string& to,
          DWORD flags) {
  const std::wstring source = PathInFolder(folder, from);
  const std::wstring target = PathInFolder(folder, to);
  if (source.empty() || target.empty()) return false;
  return MoveFileExW(source.c_str(), target.c_str(),
                     flags | MOVEFILE_WRITE_THROUGH) ||
         FailWithLastError();
}

// Whether the process `maker` has ended (or never was).
bool HasEnded(ProcessId maker) {
  const HANDLE process =
      OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(maker));
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// The entry `name` of `folder` opened to read (and to be removed), when it
// is a regular file that the ended process `maker` left behind and that no
// one holds a lock on.
HANDLE OpenAbandoned(int folder, const std::string& name, ProcessId maker) {
  if (maker == CurrentProcessId() || !HasEnded(maker)) {
    return INVALID_HANDLE_VALUE;
  }
  const std::wstring path = PathInFolder(folder, name);
  if (path.empty()) return INVALID_HANDLE_VALUE;
  const HANDLE file = CreateFileW(
      path.c_str(), GENERIC_READ | DELETE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  BY_HANDLE_FILE_INFORMATION info{};
  OVERLAPPED whole{};
  const bool regular =
      GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  if (!regular ||
      !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                  MAXDWORD, MAXDWORD, &whole)) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

bool ForEachEntry(const std::string& path,
                  const std::function<void(std::string_view name)>& visit) {
  return ForEachEntryAt(WideFromUtf8(path), visit);
}

void ForEachEntryIn(int folder,
                    const std::function<void(std::string_view name)>& visit) {
  std::wstring path = PathInFolder(folder, "");
  if (path.empty()) return;
  path.pop_back();  // the separator before the empty name
  ForEachEntryAt(path, visit);
}

bool RenameInFolder(int folder, const std::string& from,
                    const std::string& to) {
  return Move(folder, from, to, MOVEFILE_REPLACE_EXISTING);
}

bool RenameWithoutReplacing(int folder, const std::string& from,
                            const std::string& to) {
  return Move(folder, from, to, 0);
}

bool RemoveFromFolder(int folder, const std::string& name) {
  const std::wstring path = PathInFolder(folder, name);
  if (path.empty()) return false;
  return DeleteFileW(path.c_str()) || FailWithLastError();
}

void RemoveIfAbandoned(int folder, const std::string& name, ProcessId maker) {
  const HANDLE file = OpenAbandoned(folder, name, maker);
  if (file == INVALID_HANDLE_VALUE) return;
  // Removed as it is closed, by the handle that holds the lock.
  FILE_DISPOSITION_INFO remove{TRUE};
  SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
  CloseHandle(file);
}

Descriptor TakeAbandoned(int folder, const std::string& name, ProcessId maker) {
  const HANDLE file = OpenAbandoned(folder, name, maker);
  if (file == INVALID_HANDLE_VALUE) return Descriptor();
  return Descriptor(DescriptorFor(file, false));
}

}  // namespace ravinelo

#include "sys/folder_files.h"

#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "sys/file_status.h"
#include "sys/locks.h"
#include "sys/win32/errors.h"
#include "sys/win32/folders.h"
#include "sys/win32/handles.h"
#include "sys/win32/text.h"

namespace ravinelo {
namespace {

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

// Renames `source` over `target` by the handle of `source`, with POSIX
// semantics: in one step even when `target` is open (Windows 10 and later
// on NTFS). False where the system or the file system has no such rename.
bool RenameOverOpenFile(const std::wstring& source,
                        const std::wstring& target) {
  const HANDLE file =
      CreateFileW(source.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // FILE_RENAME_INFO with the flags of FileRenameInfoEx in place of
  // ReplaceIfExists: replace, POSIX semantics.
  constexpr DWORD kReplaceIfExists = 0x1;
  constexpr DWORD kPosixSemantics = 0x2;
  constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) +
                           target.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  const DWORD flags = kReplaceIfExists | kPosixSemantics;
  std::memcpy(&info->ReplaceIfExists, &flags, sizeof flags);
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, target.data(), info->FileNameLength);
  const bool renamed = SetFileInformationByHandle(
      file, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size()));
  CloseHandle(file);
  return renamed;
}

// The access control list of the open `file` and whether it is protected
// from its folder's, with the descriptor that holds it (LocalFree).
struct Rights {
  PACL acl = nullptr;
  bool protected_acl = false;
  PSECURITY_DESCRIPTOR security = nullptr;
};
bool RightsOf(HANDLE file, Rights& rights) {
  if (const DWORD error = GetSecurityInfo(
          file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
          &rights.acl, nullptr, &rights.security);
      error != ERROR_SUCCESS) {
    SetLastError(error);
    return false;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  rights.protected_acl =
      GetSecurityDescriptorControl(rights.security, &control, &revision) &&
      (control & SE_DACL_PROTECTED) != 0;
  return true;
}

bool SameRights(const Rights& a, const Rights& b) {
  if (a.protected_acl != b.protected_acl) return false;
  if (a.acl == nullptr || b.acl == nullptr) return a.acl == b.acl;
  return a.acl->AclSize == b.acl->AclSize &&
         std::memcmp(a.acl, b.acl, a.acl->AclSize) == 0;
}

// Gives `replacement` what `replaced` has that a new file in its place
// would not: its rights (a list of its own would otherwise become the
// folder's, which may let others read the file) and its hidden and system
// attributes. Nothing where `replaced` is not there or its rights cannot
// be read; false with errno where they cannot be given.
bool TakeOverRights(const std::wstring& replaced,
                    const std::wstring& replacement) {
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const HANDLE old_file = CreateFileW(
      replaced.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (old_file == INVALID_HANDLE_VALUE) return true;
  Rights old_rights;
  FILE_BASIC_INFO old_basic{};
  const bool known = RightsOf(old_file, old_rights) &&
                     GetFileInformationByHandleEx(old_file, FileBasicInfo,
                                                  &old_basic, sizeof old_basic);
  CloseHandle(old_file);
  if (!known) {
    LocalFree(old_rights.security);
    return true;
  }
  bool given = false;
  const HANDLE new_file = CreateFileW(
      replacement.c_str(),
      READ_CONTROL | WRITE_DAC | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
      kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  Rights new_rights;
  FILE_BASIC_INFO new_basic{};
  if (new_file != INVALID_HANDLE_VALUE && RightsOf(new_file, new_rights) &&
      GetFileInformationByHandleEx(new_file, FileBasicInfo, &new_basic,
                                   sizeof new_basic)) {
    given = true;
    if (!SameRights(old_rights, new_rights)) {
      const DWORD how =
          DACL_SECURITY_INFORMATION |
          (old_rights.protected_acl ? PROTECTED_DACL_SECURITY_INFORMATION
                                    : UNPROTECTED_DACL_SECURITY_INFORMATION);
      const DWORD error =
          SetSecurityInfo(new_file, SE_FILE_OBJECT, how, nullptr, nullptr,
                          old_rights.acl, nullptr);
      if (error != ERROR_SUCCESS) {
        SetLastError(error);
        given = false;
      }
    }
    const DWORD attributes = (new_basic.FileAttributes & ~kKept) |
                             (old_basic.FileAttributes & kKept);
    if (given && attributes != new_basic.FileAttributes) {
      // Times of 0 are left as they are, and so are attributes of 0.
      FILE_BASIC_INFO basic{};
      basic.FileAttributes =
          attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
      given = SetFileInformationByHandle(new_file, FileBasicInfo, &basic,
                                         sizeof basic) != 0;
    }
  }
  if (!given) FailWithLastError();
  const int cause = errno;
  if (new_file != INVALID_HANDLE_VALUE) CloseHandle(new_file);
  LocalFree(new_rights.security);
  LocalFree(old_rights.security);
  errno = cause;
  return given;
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
  const std::wstring source = PathInFolder(folder, from);
  const std::wstring target = PathInFolder(folder, to);
  if (source.empty() || target.empty()) return false;
  if (!TakeOverRights(target, source)) return false;
  if (MoveFileExW(source.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  // A file that is open (this program reads the one it replaces) cannot be
  // replaced by a plain rename: with POSIX semantics it can, in one step.
  if (GetLastError() != ERROR_ACCESS_DENIED) return FailWithLastError();
  if (RenameOverOpenFile(source, target)) return true;
  // Where Windows has no such rename, the open file is renamed aside first
  // (its handles share deleting), the new file takes its name, and the old
  // one goes when its last handle is closed. Between the two steps the old
  // file is under its new name, not lost.
  const std::string random = RandomName(8);
  if (random.empty()) return false;
  const std::wstring aside = target + L"." + WideFromUtf8(random) + L".old";
  if (!MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return FailWithLastError();
  }
  if (!MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    FailWithLastError();
    const int cause = errno;
    MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    errno = cause;
    return false;
  }
  DeleteFileW(aside.c_str());
  return true;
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

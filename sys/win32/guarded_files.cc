#include "sys/guarded_files.h"

#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>

#include "sys/paths.h"
#include "sys/signals.h"
#include "sys/win32/errors.h"
#include "sys/win32/folders.h"
#include "sys/win32/handles.h"
#include "sys/win32/text.h"

namespace ravinelo {
namespace {

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD AccessFor(OpenTo use) {
  return use == OpenTo::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
}

// Whether the owner of the open handle `handle` is the user running the
// program.
bool OwnedByUser(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR security = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                      &owner, nullptr, nullptr, nullptr,
                      &security) != ERROR_SUCCESS) {
    return false;
  }
  bool own = false;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    unsigned char user[256];
    DWORD size = 0;
    if (GetTokenInformation(token, TokenUser, user, sizeof user, &size)) {
      own = EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user)->User.Sid);
    }
    CloseHandle(token);
  }
  LocalFree(security);
  return own;
}

// How long an open waits for another program that holds the file without
// sharing it (Windows' own kind of lock), as the run-time waits for a lock,
// and how often it tries again meanwhile.
constexpr DWORD kSharingPatienceMs = 2000;
constexpr DWORD kSharingRetryMs = 50;

// Opens `path` as itself, a link (reparse point) too. A file that another
// program holds without sharing is tried again for kSharingPatienceMs; a
// read gives up sooner when the program is asked to end (a save waits on,
// as a save in progress is finished first).
HANDLE OpenAsItself(const std::wstring& path, DWORD access) {
  const ULONGLONG give_up = GetTickCount64() + kSharingPatienceMs;
  for (;;) {
    const HANDLE file =
        CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE ||
        GetLastError() != ERROR_SHARING_VIOLATION ||
        GetTickCount64() >= give_up ||
        (access == GENERIC_READ && EndRequested() != 0)) {
      return file;
    }
    ::Sleep(kSharingRetryMs);
  }
}

bool IsLink(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool WriteAllTo(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto size =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(handle, bytes.data(), size, &written, nullptr)) {
      return FailWithLastError();
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool ToStart(HANDLE handle) {
  return SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN) ||
         FailWithLastError();
}

}  // namespace

Descriptor OpenFolder(const std::string& path, bool* listable) {
  // Shared for every use, as a POSIX descriptor is: the folder may be
  // renamed while open, and its entries are then reached where it went
  // (PathInFolder asks the handle for its path).
  const HANDLE folder = CreateFileW(
      WideFromUtf8(path.empty() ? "." : path).c_str(), FILE_LIST_DIRECTORY,
      kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return Descriptor();
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(folder, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(folder);
    errno = ENOTDIR;
    return Descriptor();
  }
  if (listable != nullptr) *listable = true;
  return Descriptor(DescriptorFor(folder, false));
}

GuardedFile OpenGuarded(const std::string& path, OpenTo use) {
  GuardedFile result;
  result.path = path;
  result.name = std::string(BaseNameOf(path));
  result.folder = OpenFolder(DirectoryOf(path), &result.folder_listable);
  if (!result.folder.valid()) {
    result.error = errno == ENOTDIR ? ENOENT : errno;
    return result;
  }
  const std::wstring wide = PathInFolder(result.folder.get(), result.name);
  if (wide.empty()) {
    result.error = errno;
    return result;
  }
  HANDLE file = OpenAsItself(wide, AccessFor(use));
  if (file != INVALID_HANDLE_VALUE && IsLink(file)) {
    // A link or junction is followed only when it is the user's own.
    if (!OwnedByUser(file)) {
      CloseHandle(file);
      result.refused = true;
      result.link.path = path;
      result.error = EACCES;
      return result;
    }
    CloseHandle(file);
    file = CreateFileW(wide.c_str(), AccessFor(use), kShareAll, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    result.error = errno;
    return result;
  }
  result.file = Descriptor(DescriptorFor(file, use != OpenTo::kRead));
  if (!result.file.valid()) result.error = errno;
  return result;
}

bool FolderPathTrusted(const std::string& path, ForeignLink* link) {
  // Each folder on the way, from the first: a link or junction that is not
  // the user's own is refused; a path that leads nowhere is no refusal.
  for (std::size_t end = 0; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != '/' && path[end] != '\\') continue;
    const std::string prefix = path.substr(0, end);
    if (prefix.empty() || prefix.back() == ':') continue;  // root or drive
    const HANDLE entry = CreateFileW(
        WideFromUtf8(prefix).c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL,
        kShareAll, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (entry == INVALID_HANDLE_VALUE) return true;
    const bool refused = IsLink(entry) && !OwnedByUser(entry);
    CloseHandle(entry);
    if (refused) {
      *link = ForeignLink{prefix, 0, 0};
      return false;
    }
  }
  return true;
}

Descriptor CreateUniqueFile(int folder, std::string_view prefix,
                            std::string_view suffix, std::string* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string random = RandomName(12);
    if (random.empty()) return Descriptor();
    const std::string candidate =
        std::string(prefix) + random + std::string(suffix);
    const std::wstring path = PathInFolder(folder, candidate);
    if (path.empty()) return Descriptor();
    // Made anew (never a file or link that is there already); others may
    // read it and it may be renamed while it is open.
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      *name = candidate;
      return Descriptor(DescriptorFor(file, true));
    }
    if (GetLastError() != ERROR_FILE_EXISTS) {
      FailWithLastError();
      return Descriptor();
    }
  }
  errno = EEXIST;
  return Descriptor();
}

// Windows' owners are security identifiers, which this program does not
// number (file_status.h): there is no owner to give.
bool GiveOwnership(int, OwnerId, OwnerId) { return true; }

// A data stream beside the file's own ("::$DATA"), which a new file in the
// name's place would not have: such a file is saved in place. (The rights
// and attributes a rename would change are given to the new file before
// it, in RenameInFolder.)
bool HasExtendedAttributes(int fd) {
  std::vector<unsigned char> streams(4096);
  if (GetFileInformationByHandleEx(static_cast<HANDLE>(HandleOf(fd)),
                                   FileStreamInfo, streams.data(),
                                   static_cast<DWORD>(streams.size()))) {
    const auto* stream =
        reinterpret_cast<const FILE_STREAM_INFO*>(streams.data());
    return stream->NextEntryOffset != 0 ||
           std::wstring_view(stream->StreamName,
                             stream->StreamNameLength / sizeof(wchar_t)) !=
               L"::$DATA";
  }
  // More streams than fit; a file system without streams has none.
  return GetLastError() == ERROR_MORE_DATA;
}

// Windows has no sticky folders.
bool StickyFolderRefusesRename(const FileStatus&, const FileStatus&) {
  return false;
}

bool SetPermissions(int fd, std::uint32_t permissions) {
  FILE_BASIC_INFO basic{};
  const HANDLE handle = HandleOf(fd);
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic,
                                    sizeof basic)) {
    return FailWithLastError();
  }
  // The write bits are the read-only attribute; the others have no place.
  if ((permissions & kAnyWrite) == 0) {
    basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  } else {
    basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
  }
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic,
                                    sizeof basic) ||
         FailWithLastError();
}

std::uint32_t NewFilePermissions() { return 0666; }

bool SyncToDisk(int fd) {
  const HANDLE handle = HandleOf(fd);
  BY_HANDLE_FILE_INFORMATION info{};
  // A folder's names reach the disk with the file system's own journal.
  if (GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return true;
  }
  if (FlushFileBuffers(handle)) return true;
  if (GetLastError() != ERROR_ACCESS_DENIED) return FailWithLastError();
  // Open to read only: a handle of the same file that may write flushes it,
  // opened by the path Windows has for this one.
  std::vector<wchar_t> path(MAX_PATH);
  DWORD length = 0;
  while ((length = GetFinalPathNameByHandleW(
              handle, path.data(), static_cast<DWORD>(path.size()),
              FILE_NAME_NORMALIZED)) >= path.size()) {
    path.resize(length + 1);
  }
  if (length == 0) return FailWithLastError();
  const HANDLE writer =
      CreateFileW(path.data(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writer == INVALID_HANDLE_VALUE) return FailWithLastError();
  const bool flushed = FlushFileBuffers(writer) || FailWithLastError();
  CloseHandle(writer);
  return flushed;
}

bool CopyContent(int from, int to) {
  const HANDLE source = HandleOf(from);
  const HANDLE target = HandleOf(to);
  if (!ToStart(source) || !ToStart(target)) return false;
  std::vector<char> block(64 * 1024);
  while (true) {
    DWORD read = 0;
    if (!ReadFile(source, block.data(), static_cast<DWORD>(block.size()), &read,
                  nullptr)) {
      return FailWithLastError();
    }
    if (read == 0) break;
    if (!WriteAllTo(target, std::string_view(block.data(), read))) {
      return false;
    }
  }
  return SetEndOfFile(target) || FailWithLastError();
}

bool ReplaceContent(int fd, std::string_view bytes) {
  const HANDLE handle = HandleOf(fd);
  if (!ToStart(handle)) return false;
  if (!SetEndOfFile(handle)) return FailWithLastError();
  return WriteAllTo(handle, bytes);
}

bool ReplaceContentEndMarked(int fd, std::string_view bytes, char filler) {
  const HANDLE handle = HandleOf(fd);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) return FailWithLastError();
  std::string padded(bytes);
  if (static_cast<std::size_t>(size.QuadPart) > padded.size()) {
    padded.append(static_cast<std::size_t>(size.QuadPart) - padded.size(),
                  filler);
  }
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(bytes.size());
  return ToStart(handle) && WriteAllTo(handle, padded) &&
         (SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) ||
          FailWithLastError()) &&
         (SetEndOfFile(handle) || FailWithLastError());
}

bool ReadContent(int fd, std::size_t limit, std::string* bytes) {
  const HANDLE handle = HandleOf(fd);
  bytes->clear();
  std::vector<char> block(64 * 1024);
  for (;;) {
    // Read at the offset, as pread does.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(bytes->size());
    at.OffsetHigh =
        static_cast<DWORD>(static_cast<std::uint64_t>(bytes->size()) >> 32);
    DWORD read = 0;
    if (!ReadFile(handle, block.data(), static_cast<DWORD>(block.size()), &read,
                  &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return true;
      return FailWithLastError();
    }
    if (read == 0) return true;
    if (bytes->size() + read > limit) {
      errno = EFBIG;
      return false;
    }
    bytes->append(block.data(), read);
  }
}

Descriptor OpenInFolder(int folder, const std::string& name, OpenTo use) {
  const std::wstring path = PathInFolder(folder, name);
  if (path.empty()) return Descriptor();
  const HANDLE file = OpenAsItself(path, AccessFor(use));
  if (file == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return Descriptor();
  }
  if (IsLink(file)) {
    CloseHandle(file);
    errno = ELOOP;
    return Descriptor();
  }
  return Descriptor(DescriptorFor(file, use != OpenTo::kRead));
}

}  // namespace ravinelo

#include "sys/paths.h"

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "sys/win32/errors.h"
#include "sys/win32/folders.h"
#include "sys/win32/text.h"

namespace ravinelo {
namespace {

// Windows takes both slashes; a drive's letter and colon start a path of
// their own ("C:" is that drive's working folder, "C:\" its root).
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::size_t DriveLength(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
                 ((path[0] >= 'A' && path[0] <= 'Z') ||
                  (path[0] >= 'a' && path[0] <= 'z'))
             ? 2
             : 0;
}

// Where the last name of `path` starts.
std::size_t BaseStart(std::string_view path) {
  const std::size_t drive = DriveLength(path);
  for (std::size_t k = path.size(); k > drive; --k) {
    if (IsSeparator(path[k - 1])) return k;
  }
  return drive;
}

}  // namespace

std::string DirectoryOf(std::string_view path) {
  const std::size_t drive = DriveLength(path);
  const std::size_t start = BaseStart(path);
  if (start == 0) return ".";
  if (start == drive) return std::string(path.substr(0, drive)) + ".";
  // The root keeps its separator; another folder loses it.
  if (start == drive + 1) return std::string(path.substr(0, start));
  return std::string(path.substr(0, start - 1));
}

std::string_view BaseNameOf(std::string_view path) {
  return path.substr(BaseStart(path));
}

std::string PathBeside(std::string_view path, std::string_view name) {
  std::string beside(path.substr(0, BaseStart(path)));
  beside += name;
  return beside;
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// Makes the folder `path` and its missing parents, each with the rights it
// inherits from its parent.
bool MakeFolders(const std::string& path) {
  if (CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr) ||
      GetLastError() == ERROR_ALREADY_EXISTS) {
    return true;
  }
  const DWORD error = GetLastError();
  const std::string parent = DirectoryOf(path);
  if (error != ERROR_PATH_NOT_FOUND || parent == path || !MakeFolders(parent)) {
    errno = ErrnoFromWindowsError(error);
    return false;
  }
  return CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr) ||
         GetLastError() == ERROR_ALREADY_EXISTS || FailWithLastError();
}

// The security of a folder for the user alone (and the system, which
// Windows' own services need): full rights for both, none inherited from
// the parent. Null when the user cannot be told.
PSECURITY_DESCRIPTOR PrivateSecurity() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return nullptr;
  }
  std::vector<unsigned char> user(256);
  DWORD size = 0;
  const bool known = GetTokenInformation(
      token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size);
  CloseHandle(token);
  if (!known) return nullptr;
  wchar_t* sid = nullptr;
  if (!ConvertSidToStringSidW(
          reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
    return nullptr;
  }
  const std::wstring sddl =
      std::wstring(L"D:P(A;OICI;FA;;;") + sid + L")(A;OICI;FA;;;SY)";
  LocalFree(sid);
  PSECURITY_DESCRIPTOR security = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
          sddl.c_str(), SDDL_REVISION_1, &security, nullptr)) {
    return nullptr;
  }
  return security;
}

bool MakeFolder(const std::string& path, PSECURITY_DESCRIPTOR security) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
  return CreateDirectoryW(WideFromUtf8(path).c_str(), &attributes);
}

}  // namespace

bool MakePrivateFolder(const std::string& path) {
  const PSECURITY_DESCRIPTOR security = PrivateSecurity();
  if (security == nullptr) return FailWithLastError();
  bool made = MakeFolder(path, security);
  DWORD error = made ? ERROR_SUCCESS : GetLastError();
  if (error == ERROR_PATH_NOT_FOUND && DirectoryOf(path) != path) {
    if (MakeFolders(DirectoryOf(path))) {
      made = MakeFolder(path, security);
      error = made ? ERROR_SUCCESS : GetLastError();
    } else {
      error = ERROR_SUCCESS;  // errno tells why the parent was not made
    }
  }
  LocalFree(security);
  if (error != ERROR_SUCCESS) errno = ErrnoFromWindowsError(error);
  return made;
}

std::string MakeUniqueFolder(const std::string& parent,
                             std::string_view prefix) {
  const PSECURITY_DESCRIPTOR security = PrivateSecurity();
  if (security == nullptr) {
    FailWithLastError();
    return {};
  }
  std::string made;
  for (int attempt = 0; attempt < 100 && made.empty(); ++attempt) {
    const std::string random = RandomName(8);
    if (random.empty()) break;
    const std::string path = parent + "\\" + std::string(prefix) + random;
    if (MakeFolder(path, security)) {
      made = path;
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      FailWithLastError();
      break;
    }
  }
  LocalFree(security);
  return made;
}

std::string UserFilesFolder(UserFiles kind) {
  const wchar_t* variable =
      kind == UserFiles::kData ? L"APPDATA" : L"LOCALAPPDATA";
  const wchar_t* home = _wgetenv(variable);
  if (home == nullptr || home[0] == L'\0') return {};
  return Utf8FromWide(home) + "\\Ravinelo";
}

std::string ExecutableDirectory() {
  std::vector<wchar_t> path(MAX_PATH);
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(),
                                            static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      return DirectoryOf(Utf8FromWide(std::wstring_view(path.data(), length)));
    }
    if (path.size() >= 32768) return {};  // the longest path Windows has
    path.resize(path.size() * 2);
  }
}

}  // namespace ravinelo

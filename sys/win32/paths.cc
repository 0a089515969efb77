#include "sys/paths.h"

#include <windows.h>

#include <vector>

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

/*
 * Splits and joins paths as text, and makes or finds folders for the program. The text functions
 * never look at the disk, so links and ".." stay unresolved. The folder makers use them to climb
 * to missing parents.
 */
#include "sys/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace ravinelo {

// "a/b" gives "a", "/b" gives "/" and "b" gives "."; "a/b/" gives "a/b", with an empty base name.
std::string DirectoryOf(std::string_view path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string_view BaseNameOf(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string PathBeside(std::string_view path, std::string_view name) {
  std::string beside(path.substr(0, path.size() - BaseNameOf(path).size()));
  beside += name;
  return beside;
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Makes the folder `path` and its missing parents with the usual mode.
bool MakeFolders(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
  const std::string parent = DirectoryOf(path);
  // Climbs only when a parent is missing, and stops at "/" or ".", which are their own parents.
  if (errno != ENOENT || parent == path || !MakeFolders(parent)) return false;
  return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

}  // namespace

// Only the last folder gets 0700. Unlike in MakeFolders, one that already exists is a failure,
// with EEXIST.
bool MakePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  const std::string parent = DirectoryOf(path);
  if (errno != ENOENT || parent == path || !MakeFolders(parent)) return false;
  return ::mkdir(path.c_str(), 0700) == 0;
}

std::string MakeUniqueFolder(const std::string& parent,
                             std::string_view prefix) {
  std::string pattern = parent + "/" + std::string(prefix) + "XXXXXX";
  // mkdtemp writes the chosen name over the X's in `pattern` itself.
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

std::string UserFilesFolder(UserFiles kind) {
  const bool data = kind == UserFiles::kData;
  const char* xdg = std::getenv(data ? "XDG_DATA_HOME" : "XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::string base;
  // A relative value is passed over in favour of HOME: "/home/u" gives
  // "/home/u/.local/share/ravinelo" for data.
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (home != nullptr && home[0] != '\0') {
    base = std::string(home);
    // The data folder joins its names as a path does, the state folder
    // writes them after the variable as it is.
    if (!data || base.back() != '/') base += '/';
    base += data ? ".local/share" : ".local/state";
  } else {
    return {};
  }
  if (!data || base.back() != '/') base += '/';
  return base + "ravinelo";
}

std::string ExecutableDirectory() {
  std::vector<char> path(PATH_MAX);
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path silently, so a full buffer counts as failure.
  if (length <= 0 || static_cast<std::size_t>(length) == path.size()) return {};
  return DirectoryOf(std::string_view(path.data(), length));
}

}  // namespace ravinelo

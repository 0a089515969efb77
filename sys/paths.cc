/*
 * Splits and rebuilds paths at their last slash as plain text; only DirectoryExists and
 * ExecutableDirectory ask the system.
 */
#include "sys/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace ravinelo {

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
  // Keeps the text through the last slash: "/a/b" with "c" gives "/a/c", and "b" with "c" gives
  // just "c", without the "." of DirectoryOf.
  std::string beside(path.substr(0, path.size() - BaseNameOf(path).size()));
  beside += name;
  return beside;
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExecutableDirectory() {
  std::vector<char> path(PATH_MAX);
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path without an error, so a full buffer counts as a failure.
  if (length <= 0 || static_cast<std::size_t>(length) == path.size()) return {};
  return DirectoryOf(std::string_view(path.data(), length));
}

}  // namespace ravinelo

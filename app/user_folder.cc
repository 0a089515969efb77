/*
 * Works out a per-user data path from the environment and, as a separate step, creates and fills a
 * folder whose path the caller passes in.
 */
#include "app/user_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ravinelo {

namespace fs = std::filesystem;

std::string UserFolder() {
  // A relative XDG_DATA_HOME is not valid and is ignored.
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') {
    return (fs::path(data_home) / "ravinelo").string();
  }
  const char* home = std::getenv("HOME");
  // An empty HOME would give a relative path, under whatever directory is current.
  if (home == nullptr || home[0] == '\0') return {};
  return (fs::path(home) / ".local" / "share" / "ravinelo").string();
}

std::string PrepareUserFolder(const std::string& folder,
                              const std::string& samples) {
  std::error_code error;
  // symlink_status does not follow a link, so even a dangling one counts as existing and is left
  // alone.
  if (fs::exists(fs::symlink_status(folder, error))) return {};
  fs::create_directories(folder, error);
  if (error) return folder + ": " + error.message();
  for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"}) {
    const fs::path sample = fs::path(samples) / name;
    if (!fs::is_regular_file(sample, error)) continue;
    fs::copy_file(sample, fs::path(folder) / name, error);
    if (error)
      return (fs::path(folder) / name).string() + ": " + error.message();
  }
  return {};
}

}  // namespace ravinelo

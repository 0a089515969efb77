#include "app/user_folder.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "sys/descriptor.h"
#include "sys/file_status.h"
#include "sys/folder_files.h"
#include "sys/guarded_files.h"
#include "sys/messages.h"
#include "sys/paths.h"

namespace ravinelo {

namespace fs = std::filesystem;

std::string UserFolder() { return UserFilesFolder(UserFiles::kData); }

namespace {

// The user's name, or the number where the system has no name for it.
std::string UserCalled(OwnerId owner) {
  const std::optional<std::string> name = UserName(owner);
  return name.has_value() ? *name : std::to_string(owner);
}

// A folder's permission bits as the umask leaves them for a new one.
fs::perms NewFolderPermissions() {
  const std::uint32_t file = NewFilePermissions();
  return fs::perms(file | ((file & 0444) >> 2));
}

}  // namespace

std::string PrepareUserFolder(const std::string& folder,
                              const std::string& samples) {
  const std::string parent = DirectoryOf(folder);
  // Each symbolic link on the way to the folder, and one in its place, is
  // followed by the rule for every link: only when it is the user's, or the
  // owner's of the folder it stands in.
  ForeignLink link;
  if (!FolderPathTrusted(folder, &link)) {
    return Message(
        "{1}: a symbolic link of user {2} in a folder of user {3}, not "
        "followed: only links of yours or of the folder's owner are",
        {link.path, UserCalled(link.link_owner),
         UserCalled(link.folder_owner)});
  }
  FileStatus status;
  if (StatusOfName(folder, &status)) return {};
  std::error_code error;
  fs::create_directories(parent, error);
  if (error) return folder + ": " + error.message();
  // Filled beside, under a hidden name, and given its own name only once
  // complete and on disk: a copy that fails leaves no folder half made.
  const std::string filling =
      MakeUniqueFolder(parent, "." + std::string(BaseNameOf(folder)) + ".");
  if (filling.empty()) return folder + ": " + std::strerror(errno);
  const auto give_up = [&filling](const std::string& line) {
    std::error_code ignored;
    fs::remove_all(filling, ignored);
    return line;
  };
  for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"}) {
    const fs::path sample = fs::path(samples) / name;
    if (!fs::is_regular_file(sample, error)) continue;
    const fs::path copy = fs::path(filling) / name;
    fs::copy_file(sample, copy, error);
    if (error) {
      return give_up((fs::path(folder) / name).string() + ": " +
                     error.message());
    }
    const Descriptor written = OpenForReading(copy.string());
    if (!written.valid() || !SyncToDisk(written.get())) {
      return give_up((fs::path(folder) / name).string() + ": " +
                     std::strerror(errno));
    }
  }
  fs::permissions(filling, NewFolderPermissions(), error);
  const Descriptor holder = OpenFolder(parent);
  const Descriptor filled = OpenFolder(filling);
  if (error || !holder.valid() || !filled.valid() ||
      !SyncToDisk(filled.get())) {
    return give_up(folder + ": " +
                   (error ? error.message() : std::strerror(errno)));
  }
  if (!RenameWithoutReplacing(holder.get(), std::string(BaseNameOf(filling)),
                              std::string(BaseNameOf(folder)))) {
    const int cause = errno;
    // Another start made the folder meanwhile: that one is used.
    if (cause == EEXIST || cause == ENOTEMPTY) return give_up({});
    return give_up(folder + ": " + std::strerror(cause));
  }
  SyncToDisk(holder.get());
  return {};
}

}  // namespace ravinelo

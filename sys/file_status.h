// What the system tells of a file: its kind, its owner and group, its
// permission bits, and the identity that another program's save of it
// changes. The numbers are the system's own; the types are this program's,
// the same on every system.
#ifndef RAVINELO_SYS_FILE_STATUS_H_
#define RAVINELO_SYS_FILE_STATUS_H_

#include <cstdint>
#include <optional>
#include <string>

namespace ravinelo {

// A user or a group, as the system numbers them.
using OwnerId = std::uint32_t;

// A moment as a file system records it.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;

  bool operator==(const FileTime& other) const = default;
};

// What a file is on disk: another program's save of it changes one of these.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  FileTime modified;
  FileTime changed;  // of the file's status (owner, mode, links) or content

  bool operator==(const FileIdentity& other) const = default;
};

enum class FileKind { kRegular, kFolder, kLink, kOther };

// The permission bits, in the traditional octal digits.
inline constexpr std::uint32_t kSetIdAndSticky = 07000;
inline constexpr std::uint32_t kSticky = 01000;
inline constexpr std::uint32_t kAnyWrite = 0222;  // owner, group, others

struct FileStatus {
  FileKind kind = FileKind::kOther;
  std::uint32_t permissions = 0;  // 07777 of the mode: see above
  OwnerId owner = 0;
  OwnerId group = 0;
  std::uint64_t links = 0;  // the names the file has (hard links)
  FileIdentity identity;
};

// The status of the open file `fd`. False with errno on failure.
bool StatusOf(int fd, FileStatus* status);

// The status of the entry `name` of the open folder `folder`, a symbolic
// link as itself. False with errno on failure.
bool StatusIn(int folder, const std::string& name, FileStatus* status);

// The status of what `path` names, a symbolic link at its end as itself
// (so a broken link has one too). False with errno on failure.
bool StatusOfName(const std::string& path, FileStatus* status);

// The user the program runs as (whose permissions it has).
OwnerId CurrentUser();

// The name of the user `owner`; none where the system has no name for it.
std::optional<std::string> UserName(OwnerId owner);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_FILE_STATUS_H_

// Files found and written without trusting the folder they stand in: a
// symbolic link is followed only when its owner is the user or the owner of
// the folder it stands in (the rule the kernel applies in sticky folders),
// and the check and the open are one step, made from a descriptor of the
// folder, so that nothing can be swapped in between. Also the pieces of a
// careful save: unguessable temporary files, owners kept and checked,
// copies of a file's bytes, permissions and syncs.
#ifndef RAVINELO_SYS_GUARDED_FILES_H_
#define RAVINELO_SYS_GUARDED_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "sys/descriptor.h"
#include "sys/file_status.h"

namespace ravinelo {

// A symbolic link that was not followed.
struct ForeignLink {
  std::string path;  // the link, as the path that led to it names it
  OwnerId link_owner = 0;
  OwnerId folder_owner = 0;
};

// The folder `path` (through links, as the kernel follows them) opened for
// reading where it may be listed, else only as a place to open files in.
// An invalid descriptor with errno on failure.
Descriptor OpenFolder(const std::string& path, bool* listable = nullptr);

// What OpenGuarded found.
struct GuardedFile {
  Descriptor folder;  // the folder that holds the file that was reached
  bool folder_listable = false;  // `folder` is open for reading (fsync works)
  std::string name;              // the file's name in `folder`
  std::string path;      // the file's path, as the given path leads to it
  Descriptor file;       // the open file; invalid on failure
  int error = 0;         // the errno of the failure, 0 when it is open
  bool refused = false;  // a foreign link was met: `link` tells which
  ForeignLink link;
};

enum class OpenTo { kRead, kReadAndWrite };

// Opens `path` to read or to read and write, following the symbolic links
// at its end only as the rule above allows. The open never waits (a FIFO
// without a writer opens at once) and never makes a terminal the program's
// controlling one. `error` is ENOENT also when the folder is missing;
// `folder` is then invalid.
GuardedFile OpenGuarded(const std::string& path, OpenTo use);

// Whether the folder `path` is reached following only symbolic links that
// the rule above trusts; false with `link` naming the first one that it does
// not. A path that leads nowhere (a folder not made yet) is no refusal.
bool FolderPathTrusted(const std::string& path, ForeignLink* link);

// Creates a new empty file in `folder` named `prefix`, random letters and
// digits, `suffix`, open to read and write, for the user alone (0600), and
// made anew, so that no file or link planted beforehand is ever used. Its
// name in `name`. An invalid descriptor with errno on failure.
Descriptor CreateUniqueFile(int folder, std::string_view prefix,
                            std::string_view suffix, std::string* name);

// Gives the open file `fd` the owner `uid` and the group `gid`, each
// separately, and tells whether the file has both now (checked on the
// file). Changes only what differs.
bool GiveOwnership(int fd, OwnerId uid, OwnerId gid);

// Whether the open file `fd` has extended attributes (an access control
// list is one). False where the file system has none.
bool HasExtendedAttributes(int fd);

// Whether renaming a file over `file` in `folder` would be refused because
// the folder is sticky and neither the file nor the folder is the user's.
bool StickyFolderRefusesRename(const FileStatus& folder,
                               const FileStatus& file);

// Gives the open file `fd` the permission bits `permissions` (07777). False
// with errno on failure.
bool SetPermissions(int fd, std::uint32_t permissions);

// The permission bits a file created anew gets: 0666 less the umask.
std::uint32_t NewFilePermissions();

// The content of the open file `fd` (or the names of the open folder `fd`)
// reaches the disk. False with errno on failure.
bool SyncToDisk(int fd);

// Makes the content of `to` the bytes of `from`, both read and written from
// their start, `to` cut to their length. False with errno on failure.
bool CopyContent(int from, int to);

// Makes `bytes` the content of `fd`: it is cut to nothing first, then they
// are written in one go, so that a process killed in between leaves either
// the old content, an empty file or the new content. False with errno on
// failure.
bool ReplaceContent(int fd, std::string_view bytes);

// Makes `bytes` the content of `fd`: written from the start in one go, with
// `filler` bytes after them up to the file's old length, then the file cut
// to their length, so that a process killed in between leaves the old
// content or the new one followed by filler. False with errno on failure.
bool ReplaceContentEndMarked(int fd, std::string_view bytes, char filler);

// The whole content of `fd`, read from its start, into `bytes`; false with
// errno on failure, EFBIG when it holds more than `limit` bytes.
bool ReadContent(int fd, std::size_t limit, std::string* bytes);

// Opens the entry `name` of `folder`, not through a symbolic link, without
// waiting. An invalid descriptor with errno on failure.
Descriptor OpenInFolder(int folder, const std::string& name, OpenTo use);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_GUARDED_FILES_H_

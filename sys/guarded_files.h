// Files found and written without trusting the folder they stand in: a
// symbolic link is followed only when its owner is the user or the owner of
// the folder it stands in (the rule the kernel applies in sticky folders),
// and the check and the open are one step, made from a descriptor of the
// folder, so that nothing can be swapped in between. Also the pieces of a
// careful save: unguessable temporary files, owners kept and checked,
// copies of a file's bytes, and what a file's identity on disk is.
#ifndef RAVINELO_SYS_GUARDED_FILES_H_
#define RAVINELO_SYS_GUARDED_FILES_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "sys/descriptor.h"

namespace ravinelo {

// A symbolic link that was not followed.
struct ForeignLink {
  std::string path;  // the link, as the path that led to it names it
  uid_t link_owner = 0;
  uid_t folder_owner = 0;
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

// Opens `path` with `flags` (O_CLOEXEC and O_NOFOLLOW are added), following
// the symbolic links at its end only as the rule above allows. `error` is
// ENOENT also when the folder is missing; `folder` is then invalid.
GuardedFile OpenGuarded(const std::string& path, int flags);

// Creates a new empty file in `folder` named `prefix`, random letters and
// digits, `suffix`, with mode 0600 and O_EXCL, so that no file or link
// planted beforehand is ever used. Its name in `name`. An invalid
// descriptor with errno on failure.
Descriptor CreateUniqueFile(int folder, std::string_view prefix,
                            std::string_view suffix, std::string* name);

// Gives the open file `fd` the owner `uid` and the group `gid`, each
// separately, and tells whether the file has both now (checked on the
// file). Changes only what differs.
bool GiveOwnership(int fd, uid_t uid, gid_t gid);

// Whether the open file `fd` has extended attributes (an access control
// list is one). False where the file system has none.
bool HasExtendedAttributes(int fd);

// Whether renaming a file over `file` in `folder` would be refused because
// the folder is sticky and neither the file nor the folder is the user's.
bool StickyFolderRefusesRename(const struct stat& folder,
                               const struct stat& file);

// Gives the entry `from` of `folder` the name `to` when nothing has that
// name yet. False with errno (EEXIST when `to` is taken) on failure.
bool RenameWithoutReplacing(int folder, const std::string& from,
                            const std::string& to);

// Makes the content of `to` the bytes of `from`, both read and written from
// their start, `to` cut to their length. False with errno on failure.
bool CopyContent(int from, int to);

// Writes `bytes` at the start of `fd` and cuts it to their length. False
// with errno on failure.
bool ReplaceContent(int fd, std::string_view bytes);

// What a file is on disk: another program's save of it changes one of these.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified = {};
  struct timespec changed = {};

  static FileIdentity Of(const struct stat& st);
  bool operator==(const FileIdentity& other) const;
};

}  // namespace ravinelo

#endif  // RAVINELO_SYS_GUARDED_FILES_H_

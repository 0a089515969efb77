/*
 * Opens files by walking folder descriptors and checking the owner of each symbolic link met, and
 * supplies the steps for writing, copying and reading open files. OpenGuarded enters the path's
 * folder through EnterFolderOf and WalkToFolder, then opens the last name without following links,
 * going round again when that name is a link. One hop counter and one GuardedFile are handed down
 * through these calls, so the link limit covers the whole path and a failure deep in the walk
 * reaches the caller. The content functions work at explicit offsets, so the descriptor's own file
 * position plays no part.
 */
#include "sys/guarded_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "sys/paths.h"
#include "sys/retry.h"

namespace ravinelo {
namespace {

constexpr int kMostLinks = 40;  // as many as the kernel follows in one path
constexpr std::size_t kCopyBlock = 64 * 1024;

// O_CLOEXEC is added to every open, so that no descriptor passes to a program that the process
// executes. `mode` counts only with O_CREAT.
int OpenAt(int folder, const std::string& name, int flags, mode_t mode = 0) {
  return RetryOnInterrupt(
      [&] { return ::openat(folder, name.c_str(), flags | O_CLOEXEC, mode); });
}

// The folder `path` relative to `base` (or absolute), for reading where it
// may be listed, else as a place only.
Descriptor OpenFolderAt(int base, const std::string& path, bool* listable) {
  int fd = OpenAt(base, path, O_RDONLY | O_DIRECTORY);
  const bool readable = fd >= 0;
  // O_PATH needs no read permission on the folder and still serves as a base for openat, but fsync
  // fails on it, which is why `listable` is reported.
  if (fd < 0 && errno == EACCES) fd = OpenAt(base, path, O_PATH | O_DIRECTORY);
  if (listable != nullptr) *listable = readable;
  return Descriptor(fd);
}

// Writes all of `bytes` to `fd` at `offset`.
bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  // pwrite may take only part of the bytes; the rest is then written from where it stopped.
  while (!bytes.empty()) {
    const ssize_t n = RetryOnInterrupt(
        [&] { return ::pwrite(fd, bytes.data(), bytes.size(), offset); });
    // A write of zero bytes sets no errno, so one is supplied for the caller.
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return true;
}

}  // namespace

Descriptor OpenFolder(const std::string& path, bool* listable) {
  return OpenFolderAt(AT_FDCWD, path, listable);
}

namespace {

// kNone is left to the caller to judge: OpenGuarded tries the name again, WalkToFolder fails with
// ENOTDIR.
enum class Link { kFollowed, kNone, kFailed };

// Reads the symbolic link `name` of `folder` into `target` when its owner is
// the user or the folder's owner; `shown` is how the path that led to it
// names it. kNone when `name` is no link (any more); kFailed with
// `found.error` (and `found.refused` for a link of another owner).
Link ReadTrustedLink(int folder, const std::string& name,
                     const std::string& shown, GuardedFile& found,
                     std::string* target) {
  // Opened as itself, its owner and its target are read from the same
  // link, whatever the name holds by then.
  const Descriptor link(OpenAt(folder, name, O_PATH | O_NOFOLLOW));
  struct stat link_st, folder_st;
  if (!link.valid() ||
      RetryOnInterrupt([&] { return ::fstat(link.get(), &link_st); }) != 0 ||
      RetryOnInterrupt([&] { return ::fstat(folder, &folder_st); }) != 0) {
    found.error = errno;
    return Link::kFailed;
  }
  if (!S_ISLNK(link_st.st_mode)) return Link::kNone;
  // In a folder of user 0, user 1000 follows links owned by 1000 or 0; a link of 1001 is refused.
  if (link_st.st_uid != ::geteuid() && link_st.st_uid != folder_st.st_uid) {
    found.refused = true;
    found.link = {shown, link_st.st_uid, folder_st.st_uid};
    found.error = EACCES;
    return Link::kFailed;
  }
  std::vector<char> buffer(PATH_MAX);
  // The empty name reads the link that the descriptor itself stands for. readlinkat cuts a long
  // target without an error, so a full buffer is taken as too long.
  const ssize_t length =
      ::readlinkat(link.get(), "", buffer.data(), buffer.size());
  if (length < 0 || static_cast<std::size_t>(length) == buffer.size()) {
    found.error = length < 0 ? errno : ENAMETOOLONG;
    return Link::kFailed;
  }
  target->assign(buffer.data(), static_cast<std::size_t>(length));
  return Link::kFollowed;
}

// The folder `path`, relative to the open folder `base` or absolute, opened
// as a place (O_PATH) one name at a time, each symbolic link on the way
// followed only as ReadTrustedLink allows; `shown` names `base` as the user
// sees it ("" for the working folder). Invalid with `found.error` (and
// `found.refused`) on failure.
Descriptor WalkToFolder(int base, const std::string& path,
                        const std::string& shown, int* hops,
                        GuardedFile& found) {
  const bool absolute = path.starts_with('/');
  Descriptor current(OpenAt(absolute ? AT_FDCWD : base, absolute ? "/" : ".",
                            O_PATH | O_DIRECTORY));
  std::string walked = absolute ? "/" : shown;
  std::size_t start = 0;
  // `start` ends up past the size: "a//b/" gives "a", "", "b" and "", the empty parts skipped.
  // ".." is opened like any name, from the folder really reached.
  while (current.valid() && start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    walked += (walked.empty() || walked.ends_with('/') ? "" : "/") + part;
    Descriptor next(
        OpenAt(current.get(), part, O_PATH | O_DIRECTORY | O_NOFOLLOW));
    if (next.valid()) {
      current = std::move(next);
      continue;
    }
    // With these flags a link and a plain file can both fail with ENOTDIR, so ReadTrustedLink has
    // to tell them apart; other errors are final.
    if (errno != ENOTDIR && errno != ELOOP) {
      found.error = errno;
      return Descriptor();
    }
    std::string target;
    const Link link =
        ReadTrustedLink(current.get(), part, walked, found, &target);
    if (link == Link::kFailed) return Descriptor();
    // The 40th link is still followed, the 41st gives ELOOP. This also bounds the recursion below.
    if (link == Link::kNone || ++*hops > kMostLinks) {
      found.error = link == Link::kNone ? ENOTDIR : ELOOP;
      return Descriptor();
    }
    // A relative target starts from the folder that holds the link, which stays open until the
    // nested walk has returned. An invalid result ends the loop.
    current =
        WalkToFolder(current.get(), target, DirectoryOf(walked), hops, found);
  }
  // A nested walk that failed has already set `error`; it is still 0 only when the first open
  // above failed.
  if (!current.valid() && found.error == 0) found.error = errno;
  return current;
}

// The folder that `path` names a file in, walked as above and then opened
// for reading where it may be listed.
bool EnterFolderOf(int base, const std::string& path, const std::string& shown,
                   int* hops, GuardedFile& found) {
  if (DirectoryOf(path) == ".") {
    // The file's own folder: no name to walk.
    found.folder = OpenFolderAt(base, ".", &found.folder_listable);
    if (!found.folder.valid()) found.error = errno;
    return found.folder.valid();
  }
  const Descriptor place =
      WalkToFolder(base, DirectoryOf(path), shown, hops, found);
  if (!place.valid()) return false;
  // Opening "." from `place` reaches the very folder that was walked to, even if its path leads
  // elsewhere by now.
  found.folder = Descriptor(OpenAt(place.get(), ".", O_RDONLY | O_DIRECTORY));
  found.folder_listable = found.folder.valid();
  if (!found.folder.valid()) {
    found.folder = Descriptor(OpenAt(place.get(), ".", O_PATH | O_DIRECTORY));
  }
  if (!found.folder.valid()) found.error = errno;
  return found.folder.valid();
}

}  // namespace

GuardedFile OpenGuarded(const std::string& path, OpenTo use) {
  const int flags =
      (use == OpenTo::kRead ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY;
  GuardedFile found;
  found.path = path;
  int hops = 0;
  if (!EnterFolderOf(AT_FDCWD, path, "", &hops, found)) return found;
  found.name = BaseNameOf(path);
  // `hops` also counts the links met in folders. At 40 the name is still tried, at 41 the loop
  // ends.
  while (hops <= kMostLinks) {
    const int fd = OpenAt(found.folder.get(), found.name, flags | O_NOFOLLOW);
    if (fd >= 0) {
      found.file = Descriptor(fd);
      return found;
    }
    // O_NOFOLLOW reports a link as ELOOP. On ENOENT `folder` and `name` stay set and say where the
    // missing file would stand.
    if (errno != ELOOP) {
      found.error = errno;
      return found;
    }
    // The name is a symbolic link.
    std::string target;
    const Link link = ReadTrustedLink(found.folder.get(), found.name,
                                      found.path, found, &target);
    if (link == Link::kFailed) return found;
    if (link == Link::kNone) continue;  // replaced meanwhile
    ++hops;
    const std::string link_path = found.path;
    // The link "docs/a" to "../b" gives "docs/../b"; an absolute target replaces the whole path.
    found.path =
        target.starts_with('/') ? target : PathBeside(found.path, target);
    // A target without a slash stands in the same folder, so the open descriptor is kept and only
    // the name changes.
    if (target.find('/') != std::string::npos) {
      // Moved out first, because EnterFolderOf fills `found.folder` while it still walks from the
      // old one.
      const Descriptor holder = std::move(found.folder);
      if (!EnterFolderOf(holder.get(), target, DirectoryOf(link_path), &hops,
                         found)) {
        return found;
      }
    }
    found.name = BaseNameOf(target);
  }
  found.error = ELOOP;
  return found;
}

bool FolderPathTrusted(const std::string& path, ForeignLink* link) {
  GuardedFile found;
  int hops = 0;
  WalkToFolder(AT_FDCWD, path, "", &hops, found);
  if (found.refused) *link = found.link;
  // A walk that failed for another reason, such as ELOOP, also answers true and leaves `link`
  // untouched.
  return !found.refused;
}

Descriptor CreateUniqueFile(int folder, std::string_view prefix,
                            std::string_view suffix, std::string* name) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    unsigned char random[12];
    if (RetryOnInterrupt([&] {
          return ::getrandom(random, sizeof random, 0);
        }) != static_cast<ssize_t>(sizeof random)) {
      return Descriptor();
    }
    std::string candidate(prefix);
    for (unsigned char byte : random) {
      // The size less one leaves out the closing null, so 62 characters remain: byte 200 gives
      // index 14, "O".
      candidate += kLetters[byte % (sizeof kLetters - 1)];
    }
    candidate += suffix;
    // O_EXCL fails with EEXIST when the name is taken, even by a dangling link. Only that failure
    // is worth another draw.
    const int fd =
        OpenAt(folder, candidate, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      *name = std::move(candidate);
      return Descriptor(fd);
    }
    if (errno != EEXIST) return Descriptor();
  }
  return Descriptor();
}

bool GiveOwnership(int fd, OwnerId uid, OwnerId gid) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  // Two calls, because a user who may not change the owner may still be allowed to change the
  // group. Their results are ignored, as the last fstat decides. fchown can clear the set-user-ID
  // and set-group-ID bits, so permissions belong after this.
  if (st.st_uid != uid) {
    RetryOnInterrupt([&] { return ::fchown(fd, uid, -1); });
  }
  if (st.st_gid != gid) {
    RetryOnInterrupt([&] { return ::fchown(fd, -1, gid); });
  }
  return ::fstat(fd, &st) == 0 && st.st_uid == uid && st.st_gid == gid;
}

// With no buffer the call returns the size of the name list; a failure, -1, counts as no
// attributes.
bool HasExtendedAttributes(int fd) { return ::flistxattr(fd, nullptr, 0) > 0; }

bool StickyFolderRefusesRename(const FileStatus& folder,
                               const FileStatus& file) {
  const uid_t user = ::geteuid();
  return (folder.permissions & kSticky) != 0 && user != 0 &&
         file.owner != user && folder.owner != user;
}

bool SetPermissions(int fd, std::uint32_t permissions) {
  return RetryOnInterrupt([&] {
           return ::fchmod(fd, static_cast<mode_t>(permissions));
         }) == 0;
}

std::uint32_t NewFilePermissions() {
  // umask tells the old mask only by setting a new one, so it is put back at once. A mask of 022
  // gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool SyncToDisk(int fd) {
  return RetryOnInterrupt([&] { return ::fsync(fd); }) == 0;
}

bool CopyContent(int from, int to) {
  std::vector<char> block(kCopyBlock);
  off_t offset = 0;
  for (;;) {
    const ssize_t n = RetryOnInterrupt(
        [&] { return ::pread(from, block.data(), block.size(), offset); });
    if (n < 0) return false;
    if (n == 0) break;
    if (!WriteAllAt(to, std::string_view(block.data(), n), offset)) {
      return false;
    }
    offset += n;
  }
  // Cuts off what a longer old content left behind; an empty `from` leaves `to` empty.
  return RetryOnInterrupt([&] { return ::ftruncate(to, offset); }) == 0;
}

bool ReplaceContent(int fd, std::string_view bytes) {
  // A write that fails here does not bring the old bytes back, so a caller that needs them must
  // hold a copy.
  return RetryOnInterrupt([&] { return ::ftruncate(fd, 0); }) == 0 &&
         WriteAllAt(fd, bytes, 0);
}

bool ReplaceContentEndMarked(int fd, std::string_view bytes, char filler) {
  struct stat st;
  if (RetryOnInterrupt([&] { return ::fstat(fd, &st); }) != 0) return false;
  std::string padded(bytes);
  // With 10 old bytes and 3 new ones, 7 fillers are written and then cut off; a file that was no
  // longer than `bytes` gets none.
  if (static_cast<std::size_t>(st.st_size) > padded.size()) {
    padded.append(static_cast<std::size_t>(st.st_size) - padded.size(), filler);
  }
  return WriteAllAt(fd, padded, 0) &&
         RetryOnInterrupt([&] {
           return ::ftruncate(fd, static_cast<off_t>(bytes.size()));
         }) == 0;
}

bool ReadContent(int fd, std::size_t limit, std::string* bytes) {
  bytes->clear();
  std::vector<char> block(kCopyBlock);
  for (;;) {
    const ssize_t n = RetryOnInterrupt([&] {
      return ::pread(fd, block.data(), block.size(),
                     static_cast<off_t>(bytes->size()));
    });
    if (n < 0) return false;
    if (n == 0) return true;
    // Checked before appending, so `bytes` never exceeds `limit`; exactly `limit` bytes pass. On
    // failure it keeps what was read so far.
    if (bytes->size() + static_cast<std::size_t>(n) > limit) {
      errno = EFBIG;
      return false;
    }
    bytes->append(block.data(), static_cast<std::size_t>(n));
  }
}

// `name` must be a single entry, since O_NOFOLLOW covers only the last part of a path.
Descriptor OpenInFolder(int folder, const std::string& name, OpenTo use) {
  return Descriptor(OpenAt(folder, name,
                           (use == OpenTo::kRead ? O_RDONLY : O_RDWR) |
                               O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
}

}  // namespace ravinelo

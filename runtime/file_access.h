// How the program's files are found and opened by name: the letter-case
// match of old media, and opening to read without ever blocking.
#ifndef RAVINELO_RUNTIME_FILE_ACCESS_H_
#define RAVINELO_RUNTIME_FILE_ACCESS_H_

#include <source_location>
#include <string>
#include <string_view>

#include "runtime/file_errors.h"
#include "sys/process.h"

namespace ravinelo {

// The name to open for `name`: `name` itself when it exists; otherwise the
// one entry of its directory whose name matches it regardless of letter case
// (files copied from old media often come in small letters); otherwise
// `name` unchanged.
std::string ResolveFileName(std::string_view name);

// The name a save of `name` writes: the one the program last read it as,
// while anything has that name still, so that a save never writes a file
// that appeared under a nearer name (`name` itself) after a load that
// matched another letter case; otherwise ResolveFileName(name).
std::string ResolveNameToSave(std::string_view name);

// Whether anything of the name `name` exists (a broken link included).
bool FileExists(std::string_view name);

// Whether another program holds a lock on the open file `fd` that excludes
// this use of it (see LockedByAnotherProgram) and still holds it after up to
// 2 seconds of trying again: a lock held for a moment, as by another
// program's save, is waited for.
bool LockedAfterWaiting(int fd, bool for_writing);

// The process whose save of `base` left the directory entry `entry` behind
// (".<base>.<pid>-<letters and digits><suffix>": ".tmp" for a new file or
// a kept version being written, ".bak" for the copy of the old bytes of a
// save in place), or 0 when it is no such entry.
ProcessId SaveLeftoverMaker(std::string_view entry, std::string_view base,
                            std::string_view suffix);

// Finds the copies of old bytes that saves in place of `name` (the file
// `path`, open as `file` when `file` is not -1, else opened here) made in
// `folder` and left when they were killed. The file such a save had cut to
// nothing gets the old bytes back, which the shell is told at the end; any
// other file is whole (old or new), and the copy is removed. A copy of
// another user's, one that a live process holds, or one that cannot be
// written back stays.
void MendAfterCutSave(int folder, const std::string& name,
                      const std::string& path, int file = -1);

// Opens the existing file `name` to read and gives its descriptor. It never
// blocks, so a FIFO cannot hang the program; what is not a regular file (a
// FIFO, a device, a directory) is refused with 75, a file that another
// program holds locked against reading for more than 2 seconds with 70. A
// symbolic link is followed only when it is the user's or the owner's of the
// folder it stands in; any other is refused with 75. The file's identity is
// remembered, so that a later save can tell whether another program has
// changed it meanwhile. A file that a killed save left cut is mended first
// (MendAfterCutSave).
int OpenFileToRead(
    const std::string& name,
    const std::source_location& where = std::source_location::current());

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_FILE_ACCESS_H_

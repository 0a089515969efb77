// How the program's files are found and opened by name: the letter-case
// match of old media, and opening to read without ever blocking.
#ifndef RAVINELO_RUNTIME_FILE_ACCESS_H_
#define RAVINELO_RUNTIME_FILE_ACCESS_H_

#include <source_location>
#include <string>
#include <string_view>

#include "runtime/file_errors.h"

namespace ravinelo {

// The name to open for `name`: `name` itself when it exists; otherwise the
// one entry of its directory whose name matches it regardless of letter case
// (files copied from old media often come in small letters); otherwise
// `name` unchanged.
std::string ResolveFileName(std::string_view name);

// Whether anything of the name `name` exists (a broken link included).
bool FileExists(std::string_view name);

// Whether another program holds a lock on the open file `fd` that excludes
// this use of it (see LockedByAnotherProgram) and still holds it after up to
// 2 seconds of trying again: a lock held for a moment, as by another
// program's save, is waited for.
bool LockedAfterWaiting(int fd, bool for_writing);

// Opens the existing file `name` to read and gives its descriptor. It never
// blocks, so a FIFO cannot hang the program; what is not a regular file (a
// FIFO, a device, a directory) is refused with 75, a file that another
// program holds locked against reading for more than 2 seconds with 70. A
// symbolic link is followed only when it is the user's or the owner's of the
// folder it stands in; any other is refused with 75. The file's identity is
// remembered, so that a later save can tell whether another program has
// changed it meanwhile.
int OpenFileToRead(
    const std::string& name,
    const std::source_location& where = std::source_location::current());

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_FILE_ACCESS_H_

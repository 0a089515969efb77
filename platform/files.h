// How the host's file system is reached by name and how its failures map
// onto the program's error numbers.
#ifndef RAVINELO_PLATFORM_FILES_H_
#define RAVINELO_PLATFORM_FILES_H_

#include <source_location>
#include <string>
#include <string_view>

namespace ravinelo {

enum class FileAccess {
  kOpenRead,  // opening an existing file to read
  kCreate,    // creating or replacing a file to write
  kRead,      // reading an open file
  kWrite,     // writing, flushing or finishing a file being written
};

// The error number for a failed file operation with errno `errno_value` on
// the file `name`.
int FileErrorNumber(int errno_value, FileAccess access, std::string_view name);

// The directory that holds `path`: "." for a bare name, "/" for a name in
// the root.
std::string DirectoryOf(std::string_view path);
// The part of `path` after its last slash.
std::string_view BaseNameOf(std::string_view path);
// The path of `name` in the directory that holds `path`, written as `path`
// writes that directory ("" for a bare name).
std::string PathBeside(std::string_view path, std::string_view name);

// Stops the program for the file operation `access` on `name` that failed
// with errno `errno_value`, with the error number that maps onto.
[[noreturn]] void FileFailure(
    int errno_value, FileAccess access, std::string_view name,
    const std::source_location& where = std::source_location::current());

// The name to open for `name`: `name` itself when it exists; otherwise the
// one entry of its directory whose name matches it regardless of letter case
// (files copied from old media often come in small letters); otherwise
// `name` unchanged.
std::string ResolveFileName(std::string_view name);

// Whether anything of the name `name` exists (a broken link included).
bool FileExists(std::string_view name);

// The directory that holds the running program (through /proc/self/exe),
// empty when the system does not tell.
std::string ExecutableDirectory();

// Writes all of `bytes` to the descriptor `fd`: a short or interrupted write
// is carried on until done. False when a write fails (errno tells why; ENOSPC
// for a write that takes nothing).
bool WriteAll(int fd, std::string_view bytes);

// Whether another program holds a lock on the open file `fd` that excludes
// this use of it: reading (`for_writing` false) is excluded by an exclusive
// lock, replacing the file by any lock. flock and POSIX record locks both
// count; a file system without locks has none. The flock taken to find out
// stays with `fd` until it is closed.
bool LockedByAnotherProgram(int fd, bool for_writing);

// Opens the existing file `name` to read and gives its descriptor. It never
// blocks, so a FIFO cannot hang the program; what is not a regular file (a
// FIFO, a device, a directory) is refused with 75, a file that another
// program holds locked against reading with 70.
int OpenFileToRead(
    const std::string& name,
    const std::source_location& where = std::source_location::current());

}  // namespace ravinelo

#endif  // RAVINELO_PLATFORM_FILES_H_

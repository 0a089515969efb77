// How the host file system's failures map onto the program's error numbers.
#ifndef RAVINELO_RUNTIME_FILE_ERRORS_H_
#define RAVINELO_RUNTIME_FILE_ERRORS_H_

#include <source_location>
#include <string_view>

#include "sys/guarded_files.h"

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

// Stops the program for the file operation `access` on `name` that failed
// with errno `errno_value`, with the error number that maps onto.
[[noreturn]] void FileFailure(
    int errno_value, FileAccess access, std::string_view name,
    const std::source_location& where = std::source_location::current());

// Stops with 75 for a symbolic link that is not followed because it is
// neither the user's nor the folder owner's; the shell line names the link
// and its owner.
[[noreturn]] void RefuseForeignLink(
    const ForeignLink& link,
    const std::source_location& where = std::source_location::current());

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_FILE_ERRORS_H_

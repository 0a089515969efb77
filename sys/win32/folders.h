// Folders held open on Windows: a folder's descriptor is a handle of the
// folder shared for reading and writing but not for deleting, so that the
// folder cannot be renamed or removed while it is open; files in it are
// reached by its path as Windows has it for that handle.
#ifndef RAVINELO_SYS_WIN32_FOLDERS_H_
#define RAVINELO_SYS_WIN32_FOLDERS_H_

#include <string>

namespace ravinelo {

// The wide path of the entry `name` of the open folder `folder`; empty with
// errno when the folder's path cannot be had.
std::wstring PathInFolder(int folder, const std::string& name);

// Random letters and digits, `count` of them, from the system's generator;
// empty with errno when it has none to give.
std::string RandomName(std::size_t count);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_WIN32_FOLDERS_H_

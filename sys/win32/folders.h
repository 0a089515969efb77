// Folders held open on Windows: a folder's descriptor is a handle of the
// folder, and files in it are reached by the path Windows has for that
// handle now, so that a folder renamed meanwhile is still the one used.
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

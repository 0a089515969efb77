// Paths as strings: the folder that holds a file, its base name, a name
// beside it, and the folder of the running program.
#ifndef RAVINELO_SYS_PATHS_H_
#define RAVINELO_SYS_PATHS_H_

#include <string>
#include <string_view>

namespace ravinelo {

// The directory that holds `path`: "." for a bare name, "/" for a name in
// the root.
std::string DirectoryOf(std::string_view path);
// The part of `path` after its last slash.
std::string_view BaseNameOf(std::string_view path);
// The path of `name` in the directory that holds `path`, written as `path`
// writes that directory ("" for a bare name).
std::string PathBeside(std::string_view path, std::string_view name);

// Whether `path` names a directory (through links).
bool DirectoryExists(const std::string& path);

// Makes the folder `path` with only the user allowed in (mode 0700), its
// parent folders where they are missing with the usual mode. False with
// errno on failure: EEXIST when something has that name already.
bool MakePrivateFolder(const std::string& path);

// Makes a new folder in `parent` named `prefix` and random letters, which
// only the user may enter (mode 0700); its path, or empty with errno on
// failure.
std::string MakeUniqueFolder(const std::string& parent,
                             std::string_view prefix);

// The directory that holds the running program (through /proc/self/exe),
// empty when the system does not tell.
std::string ExecutableDirectory();

}  // namespace ravinelo

#endif  // RAVINELO_SYS_PATHS_H_

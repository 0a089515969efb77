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

// The kinds of the user's own files of this program: data (the user
// folder's name files) and state (the names kept when a save failed).
enum class UserFiles { kData, kState };

// The program's folder of the user's own files of `kind`: on Linux
// $XDG_DATA_HOME/ravinelo or $XDG_STATE_HOME/ravinelo (ignored when not
// absolute), else $HOME/.local/share/ravinelo or $HOME/.local/state/ravinelo;
// on Windows %APPDATA%\Ravinelo or %LOCALAPPDATA%\Ravinelo. Empty when the
// environment names no home.
std::string UserFilesFolder(UserFiles kind);

// The directory that holds the running program (through /proc/self/exe),
// empty when the system does not tell.
std::string ExecutableDirectory();

}  // namespace ravinelo

#endif  // RAVINELO_SYS_PATHS_H_

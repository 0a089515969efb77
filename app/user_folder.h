// The user's own folder, where the program works when it is started from
// the desktop's menu: $XDG_DATA_HOME/ravinelo, or ~/.local/share/ravinelo
// where XDG_DATA_HOME is not set. It is made with the shipped sample name
// files the first time, and left as the user keeps it after that.
#ifndef RAVINELO_APP_USER_FOLDER_H_
#define RAVINELO_APP_USER_FOLDER_H_

#include <string>

namespace ravinelo {

// The folder's path; empty when neither XDG_DATA_HOME (an absolute path)
// nor HOME is set.
std::string UserFolder();

// Makes `folder` when it does not exist yet, with a copy of each sample name
// file of `samples` that is there: filled beside it and renamed into place,
// so that it is made whole or not at all. An existing folder is left as it
// is; a symbolic link in its place is refused unless it is the user's or the
// owner's of the folder it stands in. Returns what went wrong, one line, or
// the empty text.
std::string PrepareUserFolder(const std::string& folder,
                              const std::string& samples);

}  // namespace ravinelo

#endif  // RAVINELO_APP_USER_FOLDER_H_

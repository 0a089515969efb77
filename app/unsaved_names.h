// Names typed and not saved, kept when the program cannot save them (a
// failed save) or must end before they are saved (a hang-up, a termination,
// a closed window): the three name files as a save would write them, in a
// folder of their own that only the user may enter, under
// $XDG_STATE_HOME/ravinelo/unsaved (~/.local/state/ravinelo/unsaved where
// XDG_STATE_HOME is not set). A folder there is never used twice.
#ifndef RAVINELO_APP_UNSAVED_NAMES_H_
#define RAVINELO_APP_UNSAVED_NAMES_H_

#include <string>

#include "names/name_table.h"

namespace ravinelo {

// The folder that holds the folders of unsaved names; empty when neither
// XDG_STATE_HOME (an absolute path) nor HOME is set.
std::string UnsavedNamesHome();

// When any alternative of `table` has names not saved, writes all three
// alternatives as name files into a new folder under UnsavedNamesHome() and
// gives the line for the shell that names it and tells how to use it (or
// why the names could not be kept). The empty text when nothing was unsaved.
std::string KeepUnsavedNames(const NameTable& table);

}  // namespace ravinelo

#endif  // RAVINELO_APP_UNSAVED_NAMES_H_

// Files handled by their names in an open folder (a descriptor of it), so
// that the folder cannot be swapped for another between two steps: renamed,
// removed and listed, and the leftovers of processes that were killed
// removed.
#ifndef RAVINELO_SYS_FOLDER_FILES_H_
#define RAVINELO_SYS_FOLDER_FILES_H_

#include <functional>
#include <string>
#include <string_view>

#include "sys/descriptor.h"
#include "sys/process.h"

namespace ravinelo {

// Calls `visit` with the name of each entry of the folder `path` ("." and
// ".." included). False with errno when it cannot be listed.
bool ForEachEntry(const std::string& path,
                  const std::function<void(std::string_view name)>& visit);

// The same for the open folder `folder`, from its first entry. Nothing is
// visited in a folder that may not be listed.
void ForEachEntryIn(int folder,
                    const std::function<void(std::string_view name)>& visit);

// Gives the entry `from` of `folder` the name `to`, in one step, replacing
// what `to` named. False with errno on failure.
bool RenameInFolder(int folder, const std::string& from, const std::string& to);

// Gives the entry `from` of `folder` the name `to` when nothing has that
// name yet. False with errno (EEXIST when `to` is taken) on failure.
bool RenameWithoutReplacing(int folder, const std::string& from,
                            const std::string& to);

// Removes the entry `name` (not a folder) from `folder`. False with errno on
// failure.
bool RemoveFromFolder(int folder, const std::string& name);

// Removes the entry `name` of `folder` if it is a file that the process
// `maker` left behind: `maker` has ended, it is a regular file, and no live
// process holds a lock on it. Whatever cannot be removed stays.
void RemoveIfAbandoned(int folder, const std::string& name, ProcessId maker);

// The entry `name` of `folder`, opened to read and locked, when it is a
// file of the user's that the process `maker` left behind: `maker` has
// ended, it is a regular file owned by the user, and no live process holds
// a lock on it. An invalid descriptor otherwise.
Descriptor TakeAbandoned(int folder, const std::string& name, ProcessId maker);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_FOLDER_FILES_H_

/*
 * Writes names that were never saved into a fresh private folder and gives back one line of text
 * about the result. KeepUnsavedNames looks for unsaved names first, so nothing is created on disk
 * when there are none. UnsavedNamesHome then gives the base path, NewFolder claims a time-stamped
 * folder in it, and the name files go there. Failures on the way come back as text too.
 */
#include "app/unsaved_names.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "runtime/program_end.h"
#include "runtime/stops.h"
#include "sys/messages.h"
#include "sys/paths.h"

namespace ravinelo {
namespace {

// The most folders of one second tried: <time>, <time>-2, ...
constexpr int kMostFoldersASecond = 1000;

// The local time as "2027-01-04_05.18.00".
std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  char text[32] = "";
  if (const std::tm* local = std::localtime(&now)) {
    std::strftime(text, sizeof text, "%Y-%m-%d_%H.%M.%S", local);
  }
  return text;
}

// A new folder under `home` that nobody has used, made private; empty with
// errno on failure.
std::string NewFolder(const std::string& home) {
  // Outermost level first, since each folder needs its parent; EEXIST is accepted because earlier
  // runs leave these levels behind.
  for (const std::string& level :
       {DirectoryOf(DirectoryOf(home)), DirectoryOf(home), home}) {
    if (!MakePrivateFolder(level) && errno != EEXIST) return {};
  }
  const std::string stamp = home + "/" + TimeStamp();
  for (int number = 1; number <= kMostFoldersASecond; ++number) {
    const std::string folder =
        number == 1 ? stamp : stamp + "-" + std::to_string(number);
    // Creating the folder is also the test that it is unused, so two runs in the same second
    // cannot share one: the second gets EEXIST and tries the stamp with "-2".
    if (MakePrivateFolder(folder)) return folder;
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace

std::string UnsavedNamesHome() {
  const std::string home = UserFilesFolder(UserFiles::kState);
  // An empty home stays empty; appending to it would give "/unsaved" at the file system's root.
  return home.empty() ? home : home + "/unsaved";
}

std::string KeepUnsavedNames(const NameTable& table) {
  bool unsaved = false;
  for (int alternative = 1; alternative <= kAlternatives; ++alternative) {
    unsaved = unsaved || table.HasUnsavedNames(alternative);
  }
  if (!unsaved) return {};
  const std::string home = UnsavedNamesHome();
  if (home.empty()) {
    return Message(
        "the names not saved are lost: no folder to keep them in (HOME is not "
        "set)");
  }
  const std::string folder = NewFolder(home);
  if (folder.empty()) {
    return Message("the names not saved are lost: {1}: {2}",
                   {home, std::strerror(errno)});
  }
  try {
    for (int alternative = 1; alternative <= kAlternatives; ++alternative) {
      WriteNamesTo(table, alternative, folder + "/" + NameFile(alternative));
    }
  } catch (const Stop& stop) {
    return Message("the names not saved are lost: {1}",
                   {FailureDescription(stop)});
  }
  // Both {1} marks take the single argument, the new folder's path.
  return Message(
      "the names not saved are kept in {1}: 'ravinelo {1}' goes on with them, "
      "or copy its name files back",
      {folder});
}

}  // namespace ravinelo

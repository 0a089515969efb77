#include "runtime/file_access.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "pc/host.h"
#include "runtime/file_versions.h"
#include "runtime/stops.h"
#include "sys/file_status.h"
#include "sys/folder_files.h"
#include "sys/guarded_files.h"
#include "sys/locks.h"
#include "sys/messages.h"
#include "sys/paths.h"
#include "sys/signals.h"

namespace ravinelo {
namespace {

constexpr std::chrono::milliseconds kLockPatience{2000};
constexpr std::chrono::milliseconds kLockRetryStep{20};

// Whether `a` and `b` are the same but for letter case, as the C library's
// strcasecmp compares in the program's locale.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ResolveFileName(std::string_view name) {
  std::string exact(name);
  if (FileExists(exact)) return exact;
  const std::string_view base = BaseNameOf(name);
  std::string found;
  int matches = 0;
  const bool listed =
      ForEachEntry(DirectoryOf(name), [&](std::string_view entry) {
        if (SameIgnoringCase(entry, base)) {
          found = entry;
          ++matches;
        }
      });
  if (!listed || matches != 1) return exact;
  return PathBeside(name, found);
}

std::string ResolveNameToSave(std::string_view name) {
  const std::optional<std::string> read = ReadNameOf(std::string(name));
  if (read.has_value() && FileExists(*read)) return *read;
  return ResolveFileName(name);
}

bool FileExists(std::string_view name) {
  FileStatus status;
  return StatusOfName(std::string(name), &status);
}

bool LockedAfterWaiting(int fd, bool for_writing) {
  const auto give_up = std::chrono::steady_clock::now() + kLockPatience;
  // The lock is tested before the clock, so an unlocked file costs no wait; a held one is retried
  // at most about 100 times (2000 ms in steps of 20).
  while (LockedByAnotherProgram(fd, for_writing)) {
    if (std::chrono::steady_clock::now() >= give_up) return true;
    // A load may stop here as between two blocks of a long read; a save
    // waits on, since a save in progress is finished before the end.
    if (const int end = EndRequested(); end != 0 && !for_writing) {
      throw SignalStop{end};
    }
    std::this_thread::sleep_for(kLockRetryStep);
  }
  return false;
}

ProcessId SaveLeftoverMaker(std::string_view entry, std::string_view base,
                            std::string_view suffix) {
  if (!entry.starts_with('.') || !entry.ends_with(suffix)) return 0;
  entry = entry.substr(1, entry.size() - 1 - suffix.size());
  if (!entry.starts_with(base) || entry.size() <= base.size() ||
      entry[base.size()] != '.') {
    return 0;
  }
  entry.remove_prefix(base.size() + 1);
  const auto dash = entry.find('-');
  if (dash == std::string_view::npos || dash + 1 == entry.size()) return 0;
  ProcessId pid = 0;
  const char* end = entry.data() + dash;
  if (std::from_chars(entry.data(), end, pid).ptr != end || pid <= 0) return 0;
  for (char c : entry.substr(dash + 1)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return 0;
  }
  return pid;
}

void MendAfterCutSave(int folder, const std::string& name,
                      const std::string& path, int file) {
  std::vector<std::pair<std::string, ProcessId>> copies;
  ForEachEntryIn(folder, [&](std::string_view entry) {
    if (const ProcessId maker = SaveLeftoverMaker(entry, name, ".bak")) {
      copies.emplace_back(entry, maker);
    }
  });
  for (const auto& [copy_name, maker] : copies) {
    const Descriptor copy = TakeAbandoned(folder, copy_name, maker);
    if (!copy.valid()) continue;
    Descriptor opened;
    int target = file;
    if (target < 0) {
      // Opened and locked here, as a save would, for the moment of the
      // mending.
      opened = OpenInFolder(folder, name, OpenTo::kReadAndWrite);
      if (!opened.valid() || LockedByAnotherProgram(opened.get(), true)) {
        continue;
      }
      target = opened.get();
    }
    FileStatus now, old;
    if (!StatusOf(target, &now) || !StatusOf(copy.get(), &old)) continue;
    // A save in place cuts the file to nothing, then writes the new content
    // in one go: an empty file beside a copy that is not is one such save
    // cut short. Old or new content is whole.
    if (now.identity.size == 0 && old.identity.size > 0) {
      if (!CopyContent(copy.get(), target) || !SyncToDisk(target)) continue;
      NoteForShell(
          Message("{1} had been left empty by a save that was cut short; its "
                  "old content is put back",
                  {path}));
    }
    RemoveFromFolder(folder, copy_name);
  }
}

int OpenFileToRead(const std::string& name, const std::source_location& where) {
  GuardedFile found = OpenGuarded(name, OpenTo::kRead);
  if (found.refused) RefuseForeignLink(found.link, where);
  if (!found.file.valid()) {
    FileFailure(found.error, FileAccess::kOpenRead, found.path, where);
  }
  const int fd = found.file.get();
  FileStatus status;
  int system_error = 0;
  int refusal = 0;
  if (!StatusOf(fd, &status)) {
    system_error = errno;
  } else if (status.kind == FileKind::kFolder) {
    system_error = EISDIR;
  } else if (status.kind != FileKind::kRegular) {
    refusal = error::kPathFileAccessError;
  } else {
    // Before the file is locked for reading: mending takes it for writing.
    MendAfterCutSave(found.folder.get(), found.name, found.path);
    if (!StatusOf(fd, &status)) {
      system_error = errno;
    } else if (LockedAfterWaiting(fd, false)) {
      refusal = error::kPermissionDenied;
    }
  }
  if (system_error != 0) {
    FileFailure(system_error, FileAccess::kOpenRead, found.path, where);
  }
  if (refusal != 0) FatalFileError(refusal, found.path, 0, where);
  RememberVersion(found.path, status.identity);
  return found.file.Release();
}

}  // namespace ravinelo

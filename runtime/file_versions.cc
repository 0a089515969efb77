#include "runtime/file_versions.h"

#include <map>
#include <utility>

namespace ravinelo {
namespace {

struct Versions {
  std::map<std::string, FileIdentity> seen;
  // Each version kept, in order: the file and where that version is.
  std::vector<std::pair<std::string, std::string>> kept;
};

Versions& State() {
  static Versions versions;
  return versions;
}

}  // namespace

void RememberVersion(const std::string& path, const FileIdentity& identity) {
  State().seen[path] = identity;
}

std::optional<FileIdentity> RememberedVersion(const std::string& path) {
  const auto found = State().seen.find(path);
  if (found == State().seen.end()) return std::nullopt;
  return found->second;
}

void NoteKeptVersion(const std::string& file, const std::string& kept) {
  State().kept.emplace_back(file, kept);
}

std::vector<std::string> KeptVersionNotes() {
  std::vector<std::string> notes;
  for (const auto& [file, kept] : State().kept) {
    notes.push_back(file + " had been changed by another program since it " +
                    "was read; its version is kept in " + kept);
  }
  return notes;
}

void ForgetFileVersions() { State() = Versions(); }

}  // namespace ravinelo

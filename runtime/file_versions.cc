/*
 * Keeps three records in one static object: identities by path, read paths by requested name, and
 * notes in order. Entries stay until ForgetFileVersions replaces the whole object. Keys are
 * compared as exact strings, so two spellings of one path are two entries.
 */
#include "runtime/file_versions.h"

#include <map>

#include "sys/messages.h"

namespace ravinelo {
namespace {

struct Versions {
  std::map<std::string, FileIdentity> seen;
  std::map<std::string, std::string> read_as;  // name asked for -> path read
  // A line for each version kept and each file mended, in order.
  std::vector<std::string> notes;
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
  // Looking up with find, unlike operator[], adds no empty entry for a path that was only asked
  // about.
  if (found == State().seen.end()) return std::nullopt;
  return found->second;
}

void RememberReadName(const std::string& name, const std::string& path) {
  State().read_as[name] = path;
}

std::optional<std::string> ReadNameOf(const std::string& name) {
  const auto found = State().read_as.find(name);
  if (found == State().read_as.end()) return std::nullopt;
  return found->second;
}

void NoteKeptVersion(const std::string& file, const std::string& kept) {
  State().notes.push_back(
      Message("{1} had been changed by another program since it was read; "
              "its version is kept in {2}",
              {file, kept}));
}

void NoteForShell(const std::string& line) { State().notes.push_back(line); }

// Gives a copy and leaves the notes in place, so asking twice repeats them.
std::vector<std::string> KeptVersionNotes() { return State().notes; }

void ForgetFileVersions() { State() = Versions(); }

}  // namespace ravinelo

// What the program knows of the files it has read and saved: the identity
// each had on disk when it last read or saved it, so that a save can tell
// when another program has changed the file since; and the versions of
// other programs that saves kept aside and the files mended, told in the
// shell at the end.
#ifndef RAVINELO_RUNTIME_FILE_VERSIONS_H_
#define RAVINELO_RUNTIME_FILE_VERSIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "sys/file_status.h"

namespace ravinelo {

// The file `path` was read or saved and was then `identity`.
void RememberVersion(const std::string& path, const FileIdentity& identity);
// The identity `path` had when last read or saved; none when the program
// has not seen it.
std::optional<FileIdentity> RememberedVersion(const std::string& path);

// The file that the program asked for as `name` was read as `path` (a name
// that differs from it in letter case, where `name` itself was missing).
void RememberReadName(const std::string& name, const std::string& path);
// The path `name` was last read as; none when it has not been read.
std::optional<std::string> ReadNameOf(const std::string& name);

// A save of `file` kept the version another program had written as `kept`.
void NoteKeptVersion(const std::string& file, const std::string& kept);
// A line for the shell at the end about a file: one that was mended, or a
// copy of its old content that a failed save had to leave.
void NoteForShell(const std::string& line);
// The lines for the shell, in the order they were noted: for each version
// of another program that was kept, which file it was and where that
// version is; and those of NoteForShell.
std::vector<std::string> KeptVersionNotes();

// Forgets everything above, as at the start of a run.
void ForgetFileVersions();

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_FILE_VERSIONS_H_

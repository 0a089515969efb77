/*
 * Reads a whole table, from a named file or from standard input, into one string of undecoded
 * bytes with an upper bound on its size. Failures to open, to read or to stay within the bound go
 * through one helper that words the error.
 */
#include "app/table_file.h"

#include <cerrno>
#include <cstring>

#include "sys/descriptor.h"
#include "sys/messages.h"
#include "sys/process.h"

namespace ravinelo {

std::string TableLabel(const std::string& path) {
  return path == "-" ? Message("(standard input)") : path;
}

bool ReadTableFile(const std::string& path, std::string& text,
                   std::string& error) {
  const bool standard_input = path == "-";
  Descriptor file;
  if (!standard_input) file = OpenForReading(path);
  const int fd = standard_input ? kStandardInput : file.get();
  const auto fail = [&](const std::string& reason) {
    error = TableLabel(path) + ": " + reason;
    return false;
  };
  if (fd < 0) return fail(std::strerror(errno));
  // Cleared only once there is something to read; after a later failure `text` holds the part read
  // so far.
  text.clear();
  char block[64 * 1024];
  for (;;) {
    const long count = ReadSome(fd, block, sizeof block);
    if (count < 0) return fail(std::strerror(errno));
    if (count == 0) break;
    // Checked before appending, so `text` never grows past the limit; a table of exactly 1048576
    // bytes still passes.
    if (text.size() + static_cast<std::size_t>(count) > kTableByteLimit) {
      return fail(Message("larger than {1} KiB: not a table of names",
                          {std::to_string(kTableByteLimit / 1024)}));
    }
    text.append(block, static_cast<std::size_t>(count));
  }
  return true;
}

}  // namespace ravinelo

// The table file of an import, read whole and bounded.
#ifndef RAVINELO_APP_TABLE_FILE_H_
#define RAVINELO_APP_TABLE_FILE_H_

#include <cstddef>
#include <string>

namespace ravinelo {

// The largest table read: far more than 120 rows of 255-character names.
inline constexpr std::size_t kTableByteLimit = 1024 * 1024;

// Reads the table file `path` whole ("-" for standard input), at most
// kTableByteLimit bytes. False with `error` ("FILE: reason") otherwise.
bool ReadTableFile(const std::string& path, std::string& text,
                   std::string& error);

// What the reports call the table file `path`.
std::string TableLabel(const std::string& path);

}  // namespace ravinelo

#endif  // RAVINELO_APP_TABLE_FILE_H_

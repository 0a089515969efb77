/*
 * Builds numbered names and the quoted, comma-separated bytes of a name record.
 */
#include "support/name_records.h"

namespace ravinelo::testing {

std::string OneLineRecord(const std::vector<std::string>& names) {
  std::string bytes;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The first name gets no comma, so an empty list gives just CR LF.
    if (i > 0) bytes += ',';
    bytes += '"' + names[i] + '"';
  }
  return bytes + "\r\n";
}

std::vector<std::string> NumberedNames(std::string_view prefix) {
  std::vector<std::string> names;
  for (int i = 1; i <= 40; ++i) {
    names.push_back(std::string(prefix) + " " + std::to_string(i));
  }
  return names;
}

}  // namespace ravinelo::testing

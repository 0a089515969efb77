// Name file bytes for tests.
#ifndef RAVINELO_TESTS_SUPPORT_NAME_RECORDS_H_
#define RAVINELO_TESTS_SUPPORT_NAME_RECORDS_H_

#include <string>
#include <string_view>
#include <vector>

namespace ravinelo::testing {

// The bytes of a record in the one-line form a save writes: each name in
// double quotes, commas between, CR LF.
std::string OneLineRecord(const std::vector<std::string>& names);

// 40 distinct names "<prefix> 1" .. "<prefix> 40".
std::vector<std::string> NumberedNames(std::string_view prefix);

}  // namespace ravinelo::testing

#endif  // RAVINELO_TESTS_SUPPORT_NAME_RECORDS_H_

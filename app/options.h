// GNU-style option parsing (getopt_long) that gives its findings and its
// faults as values: options may be abbreviated while unambiguous, may come
// before or after the operands, and "--" ends them.
#ifndef RAVINELO_APP_OPTIONS_H_
#define RAVINELO_APP_OPTIONS_H_

#include <getopt.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ravinelo {

struct ParsedOptions {
  // Each option found, in order: getopt_long's value for it and its
  // argument (empty without one).
  std::vector<std::pair<int, std::string>> options;
  std::vector<std::string> operands;
  // The first fault, in getopt's words ("unrecognized option '--frob'");
  // empty when there is none.
  std::string error;
};

// Parses `arguments` (without the program name). `short_options` as for
// getopt; `long_options` ends with a zero entry, and long options without a
// short form take values of 256 and above.
ParsedOptions ParseOptions(std::span<const char* const> arguments,
                           const char* short_options,
                           const option* long_options);

// "Try 'PROGRAM --help' for more information." and a line end.
std::string TryHelpLine(std::string_view program);

}  // namespace ravinelo

#endif  // RAVINELO_APP_OPTIONS_H_

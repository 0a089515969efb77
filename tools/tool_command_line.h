// The command line that the programs beside the editor share: -h/--help and
// -V/--version on standard output, usage errors on standard error.
#ifndef RAVINELO_TOOLS_TOOL_COMMAND_LINE_H_
#define RAVINELO_TOOLS_TOOL_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravinelo {

struct ToolCommandLine {
  // Set when the program is done: its help or version written (0, or 1
  // when that write failed), or a usage error told (2).
  std::optional<int> exit_status;
  std::vector<std::string> operands;
};

// Parses the command line of `program`, whose help text is `help`.
ToolCommandLine ParseToolCommandLine(int argc, char** argv,
                                     std::string_view program,
                                     std::string_view help);

// Tells "PROGRAM: ERROR" (its control bytes escaped, since it may quote an
// argument) and the line that points to --help; gives exit status 2.
int ToolUsageError(std::string_view program, const std::string& error);

}  // namespace ravinelo

#endif  // RAVINELO_TOOLS_TOOL_COMMAND_LINE_H_

/*
 * Turns the arguments of a command-line tool into either an exit status or a list of operands. A
 * caller must look at the status first and go on to the operands only when it is not set.
 */
#include "tools/tool_command_line.h"

#include <getopt.h>

#include <cstdio>
#include <span>

#include "app/options.h"
#include "app/program_info.h"
#include "pc/shell_text.h"
#include "sys/process.h"
#include "sys/write_all.h"

namespace ravinelo {

ToolCommandLine ParseToolCommandLine(int argc, char** argv,
                                     std::string_view program,
                                     std::string_view help) {
  static const option kLongOptions[] = {{"help", no_argument, nullptr, 'h'},
                                        {"version", no_argument, nullptr, 'V'},
                                        {nullptr, 0, nullptr, 0}};
  // Leaves out the program's name; an argc of 0 gives an empty span.
  ParsedOptions parsed = ParseOptions(
      std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), "hV",
      kLongOptions);
  ToolCommandLine command_line;
  if (!parsed.error.empty()) {
    command_line.exit_status = ToolUsageError(program, parsed.error);
    return command_line;
  }
  // Collected before acting, so that help wins over version in whatever order they are given.
  bool wants_help = false, wants_version = false;
  for (const auto& [option, argument] : parsed.options) {
    wants_help |= option == 'h';
    wants_version |= option == 'V';
  }
  if (wants_help) {
    command_line.exit_status = PrintToStdout(program, help);
  } else if (wants_version) {
    command_line.exit_status = PrintToStdout(
        program,
        VersionText(std::string(program) + " (Ravinelo)", RAVINELO_VERSION));
  }
  command_line.operands = std::move(parsed.operands);
  return command_line;
}

// Returns the status as well, so that callers can report and end in one statement.
int ToolUsageError(std::string_view program, const std::string& error) {
  WriteAll(kStandardError, ShellLine(std::string(program) + ": " + error));
  std::fputs(TryHelpLine(program).c_str(), stderr);
  return 2;
}

}  // namespace ravinelo

// Ravinelo: the full-screen editor of the horse names of a harness-racing
// program, on the terminal it was started from.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/editor.h"
#include "platform/files.h"
#include "platform/terminal/terminal_host.h"

namespace {

constexpr int kExitUsage = 2;

// The installed title picture, relative to the program's own directory.
std::string InstalledPictureDirectory() {
  const std::string bin = ravinelo::ExecutableDirectory();
  if (bin.empty()) return {};
  return bin + "/" + RAVINELO_PICTURE_DIR_FROM_BIN;
}

}  // namespace

int main(int argc, char** argv) {
  using ravinelo::CommandLine;
  const CommandLine command_line = ravinelo::ParseCommandLine(
      std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(ravinelo::HelpText().c_str(), stdout);
      return 0;
    case CommandLine::Action::kVersion:
      std::fputs(ravinelo::VersionText(RAVINELO_VERSION).c_str(), stdout);
      return 0;
    case CommandLine::Action::kUsageError:
      std::fprintf(stderr, "ravinelo: %s\n%s", command_line.error.c_str(),
                   ravinelo::UsageText().c_str());
      return kExitUsage;
    case CommandLine::Action::kRun:
      break;
  }
  if (!command_line.directory.empty() &&
      ::chdir(command_line.directory.c_str()) != 0) {
    std::fprintf(stderr, "ravinelo: %s: %s\n", command_line.directory.c_str(),
                 std::strerror(errno));
    return 1;
  }
  ravinelo::RunOutcome outcome;
  try {
    ravinelo::TerminalHost host;
    ravinelo::Pc pc;
    outcome = ravinelo::RunRavinelo(pc, host, InstalledPictureDirectory());
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "ravinelo: %s\n", e.what());
    return 1;
  }
  if (!outcome.failure.empty()) {
    std::fprintf(stderr, "ravinelo: %s\n", outcome.failure.c_str());
  }
  return outcome.exit_status;
}

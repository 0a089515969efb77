// Ravinelo: the full-screen editor of the horse names of a harness-racing
// program, on the terminal it was started from, or with --window in a
// desktop window that looks like the PC.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/editor.h"
#include "app/user_folder.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/window/window_host.h"
#include "sys/paths.h"

namespace {

constexpr int kExitUsage = 2;

// An installed folder of share/, relative to the program's own directory.
std::string Installed(const char* from_bin) {
  const std::string bin = ravinelo::ExecutableDirectory();
  if (bin.empty()) return {};
  return bin + "/" + from_bin;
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
  std::string directory = command_line.directory;
  if (command_line.user_folder) {
    directory = ravinelo::UserFolder();
    if (directory.empty()) {
      std::fprintf(stderr,
                   "ravinelo: no folder of your own: HOME is not set\n");
      return 1;
    }
    const std::string error = ravinelo::PrepareUserFolder(
        directory, Installed(RAVINELO_EXAMPLES_DIR_FROM_BIN));
    if (!error.empty()) {
      std::fprintf(stderr, "ravinelo: %s\n", error.c_str());
      return 1;
    }
  }
  if (!directory.empty() && ::chdir(directory.c_str()) != 0) {
    std::fprintf(stderr, "ravinelo: %s: %s\n", directory.c_str(),
                 std::strerror(errno));
    return 1;
  }
  const std::string pictures = Installed(RAVINELO_PICTURE_DIR_FROM_BIN);
  ravinelo::RunOutcome outcome;
  std::string end_note;
  try {
    ravinelo::Pc pc;
    if (command_line.window) {
      ravinelo::WindowHost host;
      outcome = ravinelo::RunRavinelo(pc, host, pictures);
    } else {
      ravinelo::TerminalHost host(command_line.picture);
      outcome = ravinelo::RunRavinelo(pc, host, pictures);
      end_note = host.end_note();
    }
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "ravinelo: %s\n", e.what());
    return 1;
  }
  // The terminal is given back (the window closed) by now: these lines stay
  // in the shell.
  if (!outcome.failure.empty()) {
    std::fprintf(stderr, "ravinelo: %s\n", outcome.failure.c_str());
  }
  for (const std::string& note : outcome.kept_versions) {
    std::fprintf(stderr, "ravinelo: %s\n", note.c_str());
  }
  if (!end_note.empty()) std::fprintf(stderr, "%s\n", end_note.c_str());
  return outcome.exit_status;
}

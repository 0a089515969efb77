// Ravinelo: the full-screen editor of the horse names of a harness-racing
// program, on the terminal it was started from, or with --window in a
// desktop window that looks like the PC.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/editor.h"
#include "app/name_exchange.h"
#include "app/user_folder.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/window/window_host.h"
#include "sys/paths.h"
#include "sys/write_all.h"

namespace {

constexpr int kExitUsage = 2;

// An installed folder of share/, relative to the program's own directory.
std::string Installed(const char* from_bin) {
  const std::string bin = ravinelo::ExecutableDirectory();
  if (bin.empty()) return {};
  return bin + "/" + from_bin;
}

// --export or --import in the current folder, without a terminal or a
// window: the table or the changes on standard output, faults on standard
// error.
int RunExchange(const ravinelo::CommandLine& command_line,
                std::string_view table) {
  // A file-size limit fails the write (the save reports it) instead of
  // killing the program half-way through a save.
  std::signal(SIGXFSZ, SIG_IGN);
  const ravinelo::ExchangeOutcome outcome =
      command_line.action == ravinelo::CommandLine::Action::kExport
          ? ravinelo::ExportNames(command_line.format)
          : ravinelo::ImportNames(
                table, ravinelo::TableLabel(command_line.import_file),
                command_line.dry_run);
  int status = outcome.exit_status;
  if (!ravinelo::WriteAll(STDOUT_FILENO, outcome.out)) {
    std::fprintf(stderr, "ravinelo: standard output: %s\n",
                 std::strerror(errno));
    status = 1;
  }
  std::fputs(outcome.err.c_str(), stderr);
  return status;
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
    case CommandLine::Action::kExport:
    case CommandLine::Action::kImport:
      break;
  }
  // The table is read before the folder is entered: FILE is named from where
  // the program was started.
  std::string table;
  if (command_line.action == CommandLine::Action::kImport) {
    std::string error;
    if (!ravinelo::ReadTableFile(command_line.import_file, table, error)) {
      std::fprintf(stderr, "ravinelo: %s\n", error.c_str());
      return 1;
    }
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
  if (command_line.action != CommandLine::Action::kRun) {
    return RunExchange(command_line, table);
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

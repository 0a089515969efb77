// Ravinelo: the full-screen editor of the horse names of a harness-racing
// program, on the terminal it was started from, or with --window in a
// desktop window that looks like the PC.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/editor.h"
#include "app/language.h"
#include "app/name_exchange.h"
#include "app/options.h"
#include "app/program_info.h"
#include "app/table_file.h"
#include "app/user_folder.h"
#include "hosts/module/host_module.h"
#include "pc/shell_text.h"
#include "sys/loaded_module.h"
#include "sys/messages.h"
#include "sys/paths.h"
#include "sys/process.h"
#include "sys/signals.h"
#include "sys/write_all.h"

namespace {

constexpr int kExitUsage = 2;

// A line on standard error. What it names (a folder, an argument, a file, a
// terminal type) may hold any bytes: they are shown escaped, so that they
// cannot drive the terminal, in its character set (in Latin-1, say, where
// the byte 0x9B inside a UTF-8 letter is a control).
void Complain(std::string_view line) {
  ravinelo::WriteAll(
      ravinelo::kStandardError,
      ravinelo::ShellLine(line, ravinelo::MessagesInUtf8()
                                    ? ravinelo::ShellCharset::kUtf8
                                    : ravinelo::ShellCharset::kSingleByte));
}

// An installed folder of share/, relative to the program's own directory.
std::string Installed(const char* from_bin) {
  const std::string bin = ravinelo::ExecutableDirectory();
  if (bin.empty()) return {};
  return bin + "/" + from_bin;
}

// The host module `name` ("ravinelo-terminal", and the system's suffix),
// loaded now: the program loads the libraries of the host it runs in only,
// and --help and --version neither's. It is looked for where it is installed
// relative to the program, then beside the program (a build tree). Throws
// std::runtime_error with a one-line message when it is missing.
ravinelo::LoadedModule OpenHostModule(const std::string& name) {
  const std::string file = name + ravinelo::kModuleSuffix;
  const std::string bin = ravinelo::ExecutableDirectory();
  if (bin.empty()) {
    throw std::runtime_error(ravinelo::Message(
        "cannot find {1}: the program's own folder is unknown", {file}));
  }
  std::string first_error;
  for (const std::string& path :
       {bin + "/" + RAVINELO_MODULE_DIR_FROM_BIN + "/" + file,
        bin + "/" + file}) {
    std::string error;
    if (auto module = ravinelo::LoadedModule::Load(path, error)) {
      return *module;
    }
    if (first_error.empty()) first_error = error;
  }
  throw std::runtime_error(
      ravinelo::Message("cannot load a host module: {1}", {first_error}));
}

// The function `name` of a host module, of the type Function, or
// std::runtime_error when the module has none. RAVINELO_HOST_FUNCTION takes
// both from the function's declaration in the port.
template <typename Function>
Function* HostFunction(const ravinelo::LoadedModule& module, const char* name) {
  Function* function = module.Find<Function>(name);
  if (function == nullptr) {
    throw std::runtime_error(
        ravinelo::Message("a host module without {1}", {name}));
  }
  return function;
}
#define RAVINELO_HOST_FUNCTION(module, function) \
  HostFunction<decltype(function)>(module, #function)

// --export or --import in the current folder, without a terminal or a
// window: the table or the changes on standard output, faults on standard
// error.
int RunExchange(const ravinelo::CommandLine& command_line,
                std::string_view table) {
  // A file-size limit fails the write (the save reports it) instead of
  // killing the program half-way through a save.
  ravinelo::IgnoreFileSizeLimit();
  const ravinelo::ExchangeOutcome outcome =
      command_line.action == ravinelo::CommandLine::Action::kExport
          ? ravinelo::ExportNames(command_line.format)
          : ravinelo::ImportNames(
                table, ravinelo::TableLabel(command_line.import_file),
                command_line.dry_run, command_line.as_is);
  int status = outcome.exit_status;
  if (!ravinelo::WriteAll(ravinelo::kStandardOutput, outcome.out)) {
    const int error = errno;
    Complain("ravinelo: " +
             ravinelo::Message("standard output: {1}", {std::strerror(error)}));
    status = 1;
  }
  // Each line names a file or quotes the table: shown escaped.
  std::string_view err = outcome.err;
  while (!err.empty()) {
    const std::size_t end = err.find('\n');
    Complain(err.substr(0, end));
    err.remove_prefix(end == std::string_view::npos ? err.size() : end + 1);
  }
  return status;
}

// The program of the window subsystem (ravinelow.exe on Windows, what a
// double-click opens) has no console to run the editor in: it runs it in
// its window, as --window does.
#ifdef RAVINELO_WINDOW_PROGRAM
constexpr bool kWindowProgram = true;
#else
constexpr bool kWindowProgram = false;
#endif

}  // namespace

int main(int argc, char** argv) {
  using ravinelo::CommandLine;
  ravinelo::StartLanguage();
  CommandLine command_line = ravinelo::ParseCommandLine(
      std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
  command_line.window = command_line.window || kWindowProgram;
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      return ravinelo::PrintToStdout("ravinelo", ravinelo::HelpText());
    case CommandLine::Action::kVersion:
      return ravinelo::PrintToStdout(
          "ravinelo", ravinelo::VersionText("ravinelo", RAVINELO_VERSION));
    case CommandLine::Action::kUsageError:
      Complain("ravinelo: " + command_line.error);
      std::fputs(ravinelo::TryHelpLine("ravinelo").c_str(), stderr);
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
      Complain("ravinelo: " + error);
      return 1;
    }
  }
  std::string directory = command_line.directory;
  if (command_line.user_folder) {
    directory = ravinelo::UserFolder();
    if (directory.empty()) {
      Complain("ravinelo: " +
               ravinelo::Message("no folder of your own: HOME is not set"));
      return 1;
    }
    const std::string error = ravinelo::PrepareUserFolder(
        directory, Installed(RAVINELO_EXAMPLES_DIR_FROM_BIN));
    if (!error.empty()) {
      Complain("ravinelo: " + error);
      return 1;
    }
  }
  if (!directory.empty() && !ravinelo::EnterFolder(directory)) {
    const int error = errno;
    Complain("ravinelo: " + directory + ": " + std::strerror(error));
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
    // The module notes the signals into the program's own state.
    ravinelo::SignalState& signals = ravinelo::CurrentSignalState();
    if (command_line.window) {
      const auto module = OpenHostModule("ravinelo-window");
      auto* new_host = RAVINELO_HOST_FUNCTION(module, RavineloNewWindowHost);
      const std::unique_ptr<ravinelo::Host> host(new_host(&signals));
      outcome = ravinelo::RunRavinelo(pc, *host, pictures);
    } else {
      const auto module = OpenHostModule("ravinelo-terminal");
      auto* new_host = RAVINELO_HOST_FUNCTION(module, RavineloNewTerminalHost);
      auto* end_note_of =
          RAVINELO_HOST_FUNCTION(module, RavineloTerminalEndNote);
      const std::unique_ptr<ravinelo::Host> host(
          new_host(&signals, &command_line.picture));
      outcome = ravinelo::RunRavinelo(pc, *host, pictures);
      end_note_of(host.get(), &end_note);
    }
  } catch (const std::runtime_error& e) {
    Complain(std::string("ravinelo: ") + e.what());
    return 1;
  }
  // The terminal is given back (the window closed) by now: these lines stay
  // in the shell.
  if (!outcome.failure.empty()) {
    Complain("ravinelo: " + outcome.failure);
  }
  if (!outcome.unsaved_names.empty()) {
    Complain("ravinelo: " + outcome.unsaved_names);
  }
  for (const std::string& note : outcome.kept_versions) {
    Complain("ravinelo: " + note);
  }
  if (!end_note.empty()) Complain(end_note);
  return outcome.exit_status;
}

// Ravinelo: the full-screen editor of the horse names of a harness-racing
// program, on the terminal it was started from, or with --window in a
// desktop window that looks like the PC.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/editor.h"
#include "app/options.h"
#include "app/program_info.h"
#include "app/user_folder.h"
#include "hosts/terminal/terminal_host.h"
#include "sys/paths.h"

namespace {

constexpr int kExitUsage = 2;

// An installed folder of share/, relative to the program's own directory.
std::string Installed(const char* from_bin) {
  const std::string bin = ravinelo::ExecutableDirectory();
  if (bin.empty()) return {};
  return bin + "/" + from_bin;
}

// The window host, from the module loaded now and only for --window, so
// that the terminal program loads none of the window's libraries. The
// module is looked for where it is installed relative to the program, then
// beside the program (a build tree). Throws std::runtime_error with a
// one-line message when it is missing or no window can be opened.
std::unique_ptr<ravinelo::Host> NewWindowHost() {
  const std::string bin = ravinelo::ExecutableDirectory();
  if (bin.empty()) {
    throw std::runtime_error(
        "cannot find the window module: the program's "
        "own folder is unknown");
  }
  std::string first_error;
  for (const std::string& path : {bin + "/" + RAVINELO_WINDOW_MODULE_FROM_BIN,
                                  bin + "/ravinelo-window.so"}) {
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      if (first_error.empty()) first_error = ::dlerror();
      continue;
    }
    using Factory = ravinelo::Host* (*)();
    const auto make =
        reinterpret_cast<Factory>(::dlsym(module, "RavineloNewWindowHost"));
    if (make == nullptr) {
      throw std::runtime_error("not a window module: " + path);
    }
    return std::unique_ptr<ravinelo::Host>(make());
  }
  throw std::runtime_error("cannot load the window module: " + first_error);
}

}  // namespace

int main(int argc, char** argv) {
  using ravinelo::CommandLine;
  const CommandLine command_line = ravinelo::ParseCommandLine(
      std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      return ravinelo::PrintToStdout("ravinelo", ravinelo::HelpText());
    case CommandLine::Action::kVersion:
      return ravinelo::PrintToStdout(
          "ravinelo", ravinelo::VersionText("ravinelo", RAVINELO_VERSION));
    case CommandLine::Action::kUsageError:
      std::fprintf(stderr, "ravinelo: %s\n%s", command_line.error.c_str(),
                   ravinelo::TryHelpLine("ravinelo").c_str());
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
      const std::unique_ptr<ravinelo::Host> host = NewWindowHost();
      outcome = ravinelo::RunRavinelo(pc, *host, pictures);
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
  if (!end_note.empty()) std::fprintf(stderr, "%s\n", end_note.c_str());
  return outcome.exit_status;
}

// The command line parser on arguments of two kinds, chosen by the first
// byte:
// - a command line of the documented form (--window, --user-folder,
//   --picture=MODE or --picture MODE, at most one folder, "--" before a
//   folder that starts with a dash, --help, --version), in any order: it
//   parses to what it asks for, each --picture to the mode that the option
//   alone gives, the last one winning;
// - any arguments: whatever they are, a usage error carries its error and
//   nothing else does, and what the result asks for was asked for by some
//   argument.
// Either way the arguments are left as they were, and parsing them again
// gives the same result: the parser keeps no state between calls (getopt's
// optind is reset before each, as the program's single call finds it).
#include <fuzzer/FuzzedDataProvider.h>
#include <getopt.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

namespace {

using ravinelo::CommandLine;
using Action = CommandLine::Action;

void Check(bool condition) {
  if (!condition) std::abort();
}

CommandLine Parse(const std::vector<std::string>& arguments) {
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) {
    pointers.push_back(argument.c_str());
  }
  const std::vector<const char*> given = pointers;
  optind = 0;
  const CommandLine line = ravinelo::ParseCommandLine(
      std::span<const char* const>(pointers.data(), pointers.size()));
  Check(pointers == given);
  return line;
}

bool Same(const CommandLine& a, const CommandLine& b) {
  return a.action == b.action && a.directory == b.directory &&
         a.picture == b.picture && a.window == b.window &&
         a.user_folder == b.user_folder && a.error == b.error;
}

// Parses twice; checks that the arguments stayed and both results agree.
CommandLine ParseChecked(const std::vector<std::string>& arguments) {
  const std::vector<std::string> kept = arguments;
  const CommandLine first = Parse(arguments);
  Check(arguments == kept);
  Check(Same(first, Parse(arguments)));
  return first;
}

constexpr std::array<std::string_view, 9> kModes = {
    "auto", "kitty", "sixel", "iterm", "truecolor", "256", "16", "8", "none"};

// A folder name: any bytes but NUL, not empty.
std::string FolderName(FuzzedDataProvider& input) {
  std::string name = input.ConsumeRandomLengthString(24);
  std::erase(name, '\0');
  if (name.empty()) name = "x";
  return name;
}

void CheckDocumentedForm(FuzzedDataProvider& input) {
  std::vector<std::string> arguments;
  bool window = false;
  bool user_folder = false;
  bool help = false;
  bool version = false;
  std::string directory;
  std::string_view mode;  // the last --picture's
  const int count = input.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < count; ++i) {
    switch (input.ConsumeIntegralInRange(0, 6)) {
      case 0:
        arguments.push_back("--window");
        window = true;
        break;
      case 1:
        if (!directory.empty()) break;
        arguments.push_back("--user-folder");
        user_folder = true;
        break;
      case 2:
        mode = kModes[input.ConsumeIntegralInRange<std::size_t>(
            0, kModes.size() - 1)];
        if (input.ConsumeBool()) {
          arguments.push_back("--picture=" + std::string(mode));
        } else {
          arguments.push_back("--picture");
          arguments.push_back(std::string(mode));
        }
        break;
      case 3:
        arguments.push_back("--help");
        help = true;
        break;
      case 4:
        arguments.push_back("--version");
        version = true;
        break;
      default:
        if (!directory.empty() || user_folder) break;
        directory = FolderName(input);
        if (directory.front() == '-') directory.insert(0, "x");
        arguments.push_back(directory);
        break;
    }
  }
  // A folder after "--" may look like an option; nothing else follows.
  if (directory.empty() && !user_folder && input.ConsumeBool()) {
    directory = FolderName(input);
    arguments.push_back("--");
    arguments.push_back(directory);
  }

  const CommandLine line = ParseChecked(arguments);
  const Action action = help      ? Action::kHelp
                        : version ? Action::kVersion
                                  : Action::kRun;
  Check(line.action == action);
  Check(line.error.empty());
  Check(line.window == window);
  Check(line.user_folder == user_folder);
  Check(line.directory == directory);
  const CommandLine alone =
      mode.empty() ? CommandLine{}
                   : ParseChecked({"--picture=" + std::string(mode)});
  Check(alone.action == Action::kRun);
  Check(line.picture == alone.picture);
}

// Whether some argument starts with `prefix`, or is a cluster of short
// options ("-hV") that holds `letter`.
bool Given(const std::vector<std::string>& arguments, std::string_view prefix,
           char letter = '\0') {
  for (const std::string& argument : arguments) {
    if (argument.starts_with(prefix)) return true;
    if (letter != '\0' && argument.size() > 1 && argument[0] == '-' &&
        argument[1] != '-' && argument.find(letter) != std::string::npos) {
      return true;
    }
  }
  return false;
}

void CheckAnyArguments(const std::uint8_t* data, std::size_t size) {
  // NUL-separated arguments, at most 16.
  std::vector<std::string> arguments;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= bytes.size() && arguments.size() < 16) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    arguments.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  if (size == 0) arguments.clear();

  const CommandLine line = ParseChecked(arguments);
  const CommandLine none;
  if (line.action == Action::kUsageError) {
    // The error may quote an argument as it is, line ends and all: the line
    // that shows it escapes them.
    Check(!line.error.empty());
    return;
  }
  Check(line.error.empty());
  Check(!(line.user_folder && !line.directory.empty()));
  if (!line.directory.empty()) {
    bool found = false;
    for (const std::string& argument : arguments) {
      found = found || argument == line.directory;
    }
    Check(found);
  }
  // A long option may be given by any unambiguous beginning of its name.
  if (line.window) Check(Given(arguments, "--w"));
  if (line.user_folder) Check(Given(arguments, "--u"));
  if (!(line.picture == none.picture)) Check(Given(arguments, "--p"));
  if (line.action == Action::kHelp) Check(Given(arguments, "--h", 'h'));
  if (line.action == Action::kVersion) Check(Given(arguments, "--v", 'V'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    FuzzedDataProvider input(data + 1, size - 1);
    CheckDocumentedForm(input);
  } else {
    CheckAnyArguments(data + 1, size - 1);
  }
  return 0;
}

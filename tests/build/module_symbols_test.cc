// The program and the host modules it loads each hold their own copies of
// the pieces of pc and sys they use. None of them gives such a piece to the
// dynamic linker: a symbol of the project defined by two of them would bind
// the uses in one to the copy in the other, and what they share would hang
// on that binding instead of the port between them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

namespace fs = std::filesystem;

// The names (demangled) of the symbols that `file` defines for the dynamic
// linker.
std::set<std::string> DynamicSymbols(const fs::path& file) {
  const CommandResult nm =
      RunCommand({"nm", "-D", "--defined-only", "-C", file.string()});
  EXPECT_EQ(nm.status, 0) << nm.output;
  std::set<std::string> names;
  std::istringstream lines(nm.output);
  std::string address, type, name;
  while (lines >> address >> type && std::getline(lines >> std::ws, name)) {
    names.insert(name);
  }
  return names;
}

TEST(ModuleSymbolsTest, NoSymbolOfTheProjectIsDefinedTwice) {
  const fs::path program = RavineloBinary();
  const struct {
    fs::path file;
    std::vector<std::string> port;  // the functions it gives the program
  } kFiles[] = {
      {program, {}},
      {program.parent_path() / "ravinelo-terminal.so",
       {"RavineloNewTerminalHost", "RavineloTerminalEndNote"}},
      {program.parent_path() / "ravinelo-window.so", {"RavineloNewWindowHost"}},
  };
  std::map<std::string, std::vector<std::string>> defined_by;
  for (const auto& f : kFiles) {
    const std::set<std::string> names = DynamicSymbols(f.file);
    for (const std::string& function : f.port) {
      EXPECT_TRUE(names.contains(function)) << f.file << ": no " << function;
    }
    for (const std::string& name : names) {
      if (name.find("ravinelo::") != std::string::npos) {
        defined_by[name].push_back(f.file.filename().string());
      }
    }
  }
  std::string twice;
  for (const auto& [name, files] : defined_by) {
    if (files.size() < 2) continue;
    twice += name + ":";
    for (const std::string& file : files) twice += " " + file;
    twice += "\n";
  }
  EXPECT_TRUE(twice.empty()) << twice;
}

}  // namespace
}  // namespace ravinelo::testing

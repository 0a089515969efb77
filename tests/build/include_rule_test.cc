// The layers of the source tree, checked on every #include "..." line: a
// folder uses only itself and the folders below it. app is over names and
// title, both over runtime, runtime over pc and sys; the hosts use pc and
// sys only, and the port to their modules (hosts/module, itself over pc and
// sys); pc and sys use nothing else of the project; tools may use app (the
// programs' shared command-line pieces), title, runtime, pc and sys. The
// program's top (app) also starts the hosts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

namespace fs = std::filesystem;

struct Layer {
  std::string_view folder;
  std::vector<std::string_view> may_use;  // besides itself
};

const Layer kLayers[] = {
    {"app",
     {"names", "title", "runtime", "pc", "sys", "hosts/terminal",
      "hosts/window", "hosts/module"}},
    {"names", {"runtime", "pc", "sys"}},
    {"title", {"runtime", "pc", "sys"}},
    {"runtime", {"pc", "sys"}},
    {"pc", {}},
    {"sys", {}},
    {"hosts/terminal", {"pc", "sys", "hosts/module"}},
    {"hosts/window", {"pc", "sys", "hosts/module"}},
    {"hosts/module", {"pc", "sys"}},
    {"tools", {"app", "title", "runtime", "pc", "sys"}},
};

// The layer a path of the tree (relative to its root) belongs to, or null.
const Layer* LayerOf(std::string_view path) {
  for (const Layer& layer : kLayers) {
    if (path.starts_with(layer.folder) && path.size() > layer.folder.size() &&
        path[layer.folder.size()] == '/') {
      return &layer;
    }
  }
  return nullptr;
}

// Every #include "..." line below `root` that breaks the rule, as
// "file:line: text (why)".
std::vector<std::string> BrokenIncludes(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]*)\")");
  std::vector<std::string> broken;
  for (const Layer& layer : kLayers) {
    const fs::path folder = root / layer.folder;
    if (!fs::is_directory(folder)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const fs::path& file = entry.path();
      if (entry.is_regular_file() &&
          (file.extension() == ".cc" || file.extension() == ".h")) {
        files.push_back(file);
      }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string source = fs::relative(file, root).string();
      std::ifstream in(file);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, kInclude)) continue;
        const std::string target = match[1];
        const Layer* used = LayerOf(target);
        std::string why;
        if (used == nullptr || target.find("..") != std::string::npos) {
          why = "not a header of a source folder";
        } else if (used != &layer &&
                   std::find(layer.may_use.begin(), layer.may_use.end(),
                             used->folder) == layer.may_use.end()) {
          why = std::string(layer.folder) + " may not use " +
                std::string(used->folder);
        }
        if (!why.empty()) {
          broken.push_back(source + ":" + std::to_string(number) + ": " + line +
                           " (" + why + ")");
        }
      }
    }
  }
  return broken;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(IncludeRuleTest, TheTreeKeepsIt) {
  const std::vector<std::string> broken = BrokenIncludes(RAVINELO_SOURCE_DIR);
  EXPECT_TRUE(broken.empty()) << Lines(broken);
}

// Includes planted in a small tree of the same folders: each is caught or
// let through as the rule says.
TEST(IncludeRuleTest, PlantedIncludes) {
  const struct {
    const char* file;
    const char* line;
    bool breaks;
  } kCases[] = {
      {"hosts/terminal/a.cc", "#include \"runtime/stops.h\"", true},
      {"hosts/window/a.cc", "#include \"hosts/terminal/key_decoder.h\"", true},
      {"hosts/window/font/a.cc", "#include \"title/fade.h\"", true},
      {"pc/a.h", "#include \"sys/locks.h\"", true},
      {"sys/a.cc", "#include \"pc/pc.h\"", true},
      {"runtime/a.cc", "#include \"names/name_table.h\"", true},
      {"names/a.cc", "#include \"title/title_sequence.h\"", true},
      {"title/a.cc", "#include \"app/editor.h\"", true},
      {"tools/a.cc", "#include \"names/name_table.h\"", true},
      {"runtime/a.cc", "  #  include \"app/editor.h\"  // indented", true},
      {"runtime/a.cc", "#include \"../app/editor.h\"", true},
      {"runtime/a.cc", "#include \"stops.h\"", true},
      {"hosts/terminal/a.cc", "#include \"pc/host.h\"", false},
      {"hosts/window/font/a.cc", "#include \"pc/cp437.h\"", false},
      {"runtime/a.cc", "#include \"sys/locks.h\"", false},
      {"app/a.cc", "#include \"hosts/window/window_host.h\"", false},
      {"tools/a.cc", "#include \"title/picture_format.h\"", false},
      {"tools/a.cc", "#include \"app/options.h\"", false},
      {"names/a.cc", "#include <runtime/stops.h>", false},
      {"runtime/a.cc", "// #include \"app/editor.h\"", false},
  };
  for (const auto& c : kCases) {
    testing::ScratchDir dir;
    fs::create_directories(fs::path(c.file).parent_path());
    testing::WriteBytes(c.file, std::string("// x\n") + c.line + "\n");
    const std::vector<std::string> broken = BrokenIncludes(dir.path());
    if (c.breaks) {
      ASSERT_EQ(broken.size(), 1u) << c.file << ": " << c.line;
      EXPECT_EQ(broken[0].rfind(std::string(c.file) + ":2: ", 0), 0u)
          << broken[0];
    } else {
      EXPECT_TRUE(broken.empty()) << Lines(broken);
    }
  }
}

}  // namespace
}  // namespace ravinelo

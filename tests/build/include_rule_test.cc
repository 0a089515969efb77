// The layers of the source tree, checked on every #include "..." line: a
// folder uses only itself and the folders below it. app is over names and
// title, both over runtime, runtime over pc and sys; the hosts use pc and
// sys only, and the port to their modules (hosts/module, itself over pc and
// sys); the two desktop windows share the display's drawing (hosts/display,
// over pc alone), both terminal hosts the block symbols (hosts/symbols) and
// what a VT terminal is asked and answers (hosts/vt), each over pc alone,
// and the Windows window the console's keys; pc and sys use
// nothing else of the project; tools may use app (the programs' shared
// command-line pieces), title, runtime, pc and sys. The program's top (app)
// also starts the hosts.
//
// The system's own calls are made in sys and the hosts only: elsewhere an
// #include <...> names a header of the C++ standard library (or one of the
// few libraries below); and the headers of sys give their users only this
// program's types, so that sys for another system can stand behind them:
// they include no system header and name none of its types.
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
    {"hosts/terminal",
     {"pc", "sys", "hosts/module", "hosts/symbols", "hosts/vt"}},
    {"hosts/window", {"pc", "sys", "hosts/module", "hosts/display"}},
    {"hosts/module", {"pc", "sys"}},
    {"hosts/display", {"pc"}},
    {"hosts/symbols", {"pc"}},
    {"hosts/vt", {"pc"}},
    {"hosts/windows_console",
     {"pc", "sys", "hosts/module", "hosts/symbols", "hosts/vt"}},
    {"hosts/windows_window",
     {"pc", "sys", "hosts/module", "hosts/display", "hosts/windows_console"}},
    {"tools", {"app", "title", "runtime", "pc", "sys"}},
};

// The headers outside the standard library that a folder outside sys and
// the hosts may include: the picture tools' libraries, and getopt_long,
// which the GNU C library and MinGW-w64 both have.
struct LibraryHeaders {
  std::string_view folder;
  std::vector<std::string_view> headers;
};

const LibraryHeaders kLibraryHeaders[] = {
    {"app", {"getopt.h"}},
    {"tools", {"getopt.h", "png.h", "libimagequant.h"}},
};

// The folders whose files may include the system's headers.
bool MaySpeakToTheSystem(std::string_view folder) {
  return folder == "sys" || folder.starts_with("hosts/");
}

// Whether `header` (of an #include <...> line in `folder`) is one of the
// standard library's (a name without a dot or a slash: <cstdio>, <vector>)
// or a library header that `folder` may include.
bool AllowedOutsideTheSystem(std::string_view folder, std::string_view header) {
  if (header.find_first_of("./") == std::string_view::npos) return true;
  for (const LibraryHeaders& allowed : kLibraryHeaders) {
    if (allowed.folder == folder &&
        std::find(allowed.headers.begin(), allowed.headers.end(), header) !=
            allowed.headers.end()) {
      return true;
    }
  }
  return false;
}

// A type of the system's that a header of sys names (outside comments), or
// an empty string.
std::string SystemTypeIn(const std::string& line) {
  static const std::regex kSystemType(
      R"(\b(uid_t|gid_t|pid_t|mode_t|off_t|off64_t|dev_t|ino_t|nlink_t|)"
      R"(ssize_t|blksize_t|blkcnt_t|sigset_t|locale_t|pthread_t|socklen_t|)"
      R"(termios|DIR|dirent|struct\s+(stat|timespec|flock|passwd|sigaction|)"
      R"(pollfd))\b)");
  const std::string code = line.substr(0, line.find("//"));
  std::smatch match;
  return std::regex_search(code, match, kSystemType) ? match[0].str()
                                                     : std::string();
}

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

// Every #include line below `root` that breaks the rules above, and every
// line of a header of sys that names a type of the system's, as
// "file:line: text (why)".
std::vector<std::string> BrokenIncludes(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]*)\")");
  static const std::regex kSystemInclude(R"(^\s*#\s*include\s*<([^>]*)>)");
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
      const bool sys_header = layer.folder == "sys" && file.extension() == ".h";
      for (int number = 1; std::getline(in, line); ++number) {
        const auto report = [&](const std::string& why) {
          broken.push_back(source + ":" + std::to_string(number) + ": " + line +
                           " (" + why + ")");
        };
        std::smatch match;
        if (std::regex_search(line, match, kSystemInclude)) {
          const std::string header = match[1];
          if (sys_header && header.find_first_of("./") != std::string::npos) {
            report("a header of sys includes only the standard library");
          } else if (!MaySpeakToTheSystem(layer.folder) &&
                     !AllowedOutsideTheSystem(layer.folder, header)) {
            report("a system header outside sys and the hosts");
          }
          continue;
        }
        if (sys_header) {
          if (const std::string type = SystemTypeIn(line); !type.empty()) {
            report("a header of sys names the system's type " + type);
            continue;
          }
        }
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
        if (!why.empty()) report(why);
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
      {"hosts/display/font/a.cc", "#include \"title/fade.h\"", true},
      {"hosts/display/a.cc", "#include \"sys/signals.h\"", true},
      {"hosts/display/a.h", "#include \"hosts/window/bell.h\"", true},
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
      {"hosts/display/font/a.cc", "#include \"pc/cp437.h\"", false},
      {"hosts/window/a.cc", "#include \"hosts/display/glyphs.h\"", false},
      {"runtime/a.cc", "#include \"sys/locks.h\"", false},
      {"app/a.cc", "#include \"hosts/window/window_host.h\"", false},
      {"tools/a.cc", "#include \"title/picture_format.h\"", false},
      {"tools/a.cc", "#include \"app/options.h\"", false},
      {"runtime/a.cc", "// #include \"app/editor.h\"", false},
      // System headers: in sys and the hosts only.
      {"runtime/a.cc", "#include <unistd.h>", true},
      {"names/a.h", "#include <sys/stat.h>", true},
      {"app/a.cc", "#include <dlfcn.h>", true},
      {"title/a.cc", " # include <signal.h>", true},
      {"pc/a.cc", "#include <stdio.h>", true},
      {"tools/a.cc", "#include <fcntl.h>", true},
      {"runtime/a.cc", "#include <png.h>", true},
      {"names/a.cc", "#include <runtime/stops.h>", true},
      {"runtime/a.cc", "#include <cerrno>", false},
      {"app/a.cc", "#include <getopt.h>", false},
      {"tools/a.cc", "#include <png.h>", false},
      {"sys/a.cc", "#include <sys/stat.h>", false},
      {"hosts/terminal/a.cc", "#include <termios.h>", false},
      {"hosts/window/a.h", "#include <sys/types.h>", false},
      // The headers of sys: the program's own types only.
      {"sys/a.h", "#include <termios.h>", true},
      {"sys/a.h", "uid_t owner = 0;", true},
      {"sys/a.h", "bool Of(const struct stat& st);", true},
      {"sys/a.h", "  struct  timespec modified = {};", true},
      {"sys/a.h", "ssize_t ReadSome(int fd);", true},
      {"sys/a.h", "void Set(const termios& modes);  // saved", true},
      {"sys/a.h", "#include <string_view>", false},
      {"sys/a.h", "std::uint32_t owner = 0;  // a uid_t, for flock", false},
      {"sys/a.h", "bool LockedByAnotherProgram(int fd);", false},
      {"sys/a.h", "std::uint64_t inode = 0;", false},
      {"sys/a.cc", "bool Of(const struct stat& st, uid_t owner);", false},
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

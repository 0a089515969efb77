#include "support/program_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/editor.h"

namespace ravinelo::testing {

TempWorkDir::TempWorkDir() {
  previous_ = std::filesystem::current_path().string();
  std::string pattern =
      (std::filesystem::temp_directory_path() / "ravinelo-test-XXXXXX")
          .string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
  std::filesystem::current_path(path_);
}

TempWorkDir::~TempWorkDir() {
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  // Undo permission changes that tests made, so that everything is removed.
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(path_, ignored)) {
    std::filesystem::permissions(entry.path(),
                                 std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string OneLineRecord(const std::vector<std::string>& names) {
  std::string bytes;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) bytes += ',';
    bytes += '"' + names[i] + '"';
  }
  return bytes + "\r\n";
}

std::vector<std::string> NumberedNames(std::string_view prefix) {
  std::vector<std::string> names;
  for (int i = 1; i <= 40; ++i) {
    names.push_back(std::string(prefix) + " " + std::to_string(i));
  }
  return names;
}

void ProgramTest::SetUp() {
  std::string palette;
  for (int i = 0; i < 768; ++i) palette += "0\r\n";
  WriteFile("ravinelo.pal", palette);
  std::string picture = {'\xFD', '\x00', '\xA0', '\x00',
                         '\x00', '\x00', '\xFA'};
  picture.append(64000, '\x01');
  WriteFile("ravinelo.kuv", picture);
  const char* prefixes[] = {"Junttila", "Vermo", "Monaco"};
  for (int a = 0; a < 3; ++a) {
    initial_names[a] = NumberedNames(prefixes[a]);
    WriteFile("HORSES" + std::to_string(a + 1) + ".DAT",
              OneLineRecord(initial_names[a]));
  }
}

std::optional<int> ProgramTest::Run() {
  try {
    return RunRavinelo(pc, host);
  } catch (const ScriptExhausted&) {
    return std::nullopt;
  }
}

}  // namespace ravinelo::testing

// How the files are looked for: ResolveFileName on a bare name and on a name
// in another folder, and TitlePictureBase, with the working folder and an
// installed folder holding names that differ from the one asked for in
// letter case, or in more than that, as files, folders or broken links
// (chosen by the input). A name that exists is used as it is; else the one
// entry whose name differs only in letter case; else, none or several, the
// name as asked. The title comes from the working folder when it holds its
// palette so found, else from the installed folder when that does.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "runtime/file_access.h"
#include "tests/support/scratch_dir.h"
#include "title/title_sequence.h"

namespace {

namespace fs = std::filesystem;

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::array<std::string_view, 3> kNames = {
    "ravinelo.pal", "HORSES1.DAT", "ravinelo.kuv"};

bool SameButCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// `name` with the letter case the input chooses, and at times one more
// change that makes it another name.
std::string Variant(FuzzedDataProvider& input, std::string_view name) {
  std::string variant(name);
  for (char& c : variant) {
    if (input.ConsumeBool()) {
      c = static_cast<char>(std::isupper(static_cast<unsigned char>(c))
                                ? std::tolower(static_cast<unsigned char>(c))
                                : std::toupper(static_cast<unsigned char>(c)));
    }
  }
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
      variant += '~';
      break;
    case 1:
      variant.back() = '_';
      break;
    case 2:
      variant.insert(0, " ");
      break;
    default:
      break;
  }
  return variant;
}

// Fills `folder` with up to four entries of names like `name`; returns their
// names.
std::set<std::string> Fill(FuzzedDataProvider& input, const fs::path& folder,
                           std::string_view name) {
  std::set<std::string> entries;
  const int count = input.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < count; ++i) {
    const std::string entry = Variant(input, name);
    if (!entries.insert(entry).second) continue;
    const fs::path path = folder / entry;
    switch (input.ConsumeIntegralInRange(0, 2)) {
      case 0:
        ravinelo::testing::WriteBytes(path, entry);
        break;
      case 1:
        fs::create_directory(path);
        break;
      default:
        fs::create_symlink("nowhere", path);
        break;
    }
  }
  return entries;
}

// The name that the lookup of `name` in a folder of `entries` must give, and
// whether anything of that name exists.
std::string Expected(const std::set<std::string>& entries,
                     std::string_view name, bool& exists) {
  exists = true;
  if (entries.contains(std::string(name))) return std::string(name);
  std::string found;
  int matches = 0;
  for (const std::string& entry : entries) {
    if (SameButCase(entry, name)) {
      found = entry;
      ++matches;
    }
  }
  if (matches == 1) return found;
  exists = false;
  return std::string(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const ravinelo::testing::ScratchDir scratch;
  for (const auto& entry : fs::directory_iterator(scratch.path())) {
    fs::remove_all(entry.path());
  }
  FuzzedDataProvider input(data, size);
  const std::string_view name =
      kNames[input.ConsumeIntegralInRange<std::size_t>(0, kNames.size() - 1)];
  const std::set<std::string> here = Fill(input, scratch.path(), name);
  const fs::path installed_path = scratch.path() / "share" / "ravinelo";
  fs::create_directories(installed_path);
  const std::set<std::string> installed_entries =
      Fill(input, installed_path, name);
  std::string installed;
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
      installed = installed_path.string();
      break;
    case 1:
      installed = "share/ravinelo";
      break;
    default:
      break;  // no installed folder
  }

  bool found_here = false;
  Check(ravinelo::ResolveFileName(name) == Expected(here, name, found_here));
  bool found_installed = false;
  const std::string expected_installed =
      Expected(installed_entries, name, found_installed);
  for (const std::string& folder :
       {installed_path.string(), std::string("share/ravinelo")}) {
    Check(ravinelo::ResolveFileName(folder + "/" + std::string(name)) ==
          folder + "/" + expected_installed);
  }

  // Only the palette's names decide where the title comes from.
  const bool palette = name == "ravinelo.pal";
  const std::string base = ravinelo::TitlePictureBase(installed);
  if ((palette && found_here) || installed.empty() ||
      !(palette && found_installed)) {
    Check(base == "ravinelo");
  } else {
    Check(base == installed + "/ravinelo");
  }
  return 0;
}

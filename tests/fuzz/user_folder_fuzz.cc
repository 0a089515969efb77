// The user's own folder:
// - UserFolder() for any XDG_DATA_HOME and HOME, set or not: an absolute
//   XDG_DATA_HOME gives its ravinelo folder, else a non-empty HOME gives
//   .local/share/ravinelo in it, else nothing;
// - PrepareUserFolder on a small tree in a scratch directory, with the
//   folder's path, what already stands on that path (a folder, a file, a
//   link, a broken link) and the samples (regular files, folders, links,
//   missing) chosen by the input. Something already there is left exactly
//   as it was and is no fault; otherwise the folder is made and holds a copy
//   of each sample that is a regular file and nothing else; a fault is one
//   line that names the folder or a file in it, and nothing outside the
//   folder's path has changed.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/user_folder.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::array<const char*, 3> kSampleNames = {
    "HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"};

// A value for an environment variable: no NUL, which none can hold.
std::optional<std::string> Variable(FuzzedDataProvider& input) {
  if (!input.ConsumeBool()) return std::nullopt;
  std::string value;
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      value = "/";
      break;
    case 1:
      value = "/home/u/";
      break;
    default:
      break;
  }
  value += input.ConsumeRandomLengthString(16);
  return value.substr(0, value.find('\0'));
}

void SetVariable(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

std::string Joined(std::string directory, std::string_view name) {
  if (directory.back() != '/') directory += '/';
  return directory + std::string(name);
}

void CheckUserFolder(FuzzedDataProvider& input) {
  const std::optional<std::string> data_home = Variable(input);
  const std::optional<std::string> home = Variable(input);
  SetVariable("XDG_DATA_HOME", data_home);
  SetVariable("HOME", home);
  std::string expected;
  if (data_home && data_home->starts_with('/')) {
    expected = Joined(*data_home, "ravinelo");
  } else if (home && !home->empty()) {
    expected = Joined(*home, ".local/share/ravinelo");
  }
  Check(ravinelo::UserFolder() == expected);
}

// Every entry below `root`: its kind and, for a file, its bytes; for a
// link, where it points.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(root);
       it != fs::recursive_directory_iterator(); ++it) {
    std::string& entry = entries[it->path().lexically_relative(root).string()];
    if (it->is_symlink()) {
      entry = "link " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      entry = "folder";
    } else {
      entry = "file " + ravinelo::testing::ReadBytes(it->path());
    }
  }
  return entries;
}

enum class Kind { kNothing, kFile, kFolder, kLinkToFile, kBrokenLink };

void Make(const fs::path& path, Kind kind, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  switch (kind) {
    case Kind::kNothing:
      break;
    case Kind::kFile:
      ravinelo::testing::WriteBytes(path, bytes);
      break;
    case Kind::kFolder:
      fs::create_directory(path);
      break;
    case Kind::kLinkToFile:
      ravinelo::testing::WriteBytes(path.string() + ".target", bytes);
      fs::create_symlink(path.filename().string() + ".target", path);
      break;
    case Kind::kBrokenLink:
      fs::create_symlink("nowhere", path);
      break;
  }
}

Kind KindOf(FuzzedDataProvider& input) {
  return static_cast<Kind>(input.ConsumeIntegralInRange(0, 4));
}

void CheckPrepare(FuzzedDataProvider& input, const fs::path& root) {
  // The samples, in their own folder.
  const fs::path samples = root / "samples";
  fs::create_directory(samples);
  std::map<std::string, std::string> copies;  // what the folder must hold
  for (const char* name : kSampleNames) {
    const Kind kind = KindOf(input);
    const std::string bytes = input.ConsumeRandomLengthString(32);
    Make(samples / name, kind, bytes);
    if (kind == Kind::kFile || kind == Kind::kLinkToFile) {
      copies[name] = bytes;
    }
  }
  // The folder's path: one to three components below `root` ("." only
  // between others), the folder itself or its parent may already stand in
  // its way.
  constexpr std::array<const char*, 4> kParts = {"a", "b", "ravinelo", "."};
  fs::path folder = root / "home";
  const int depth = input.ConsumeIntegralInRange(1, 3);
  for (int i = 0; i < depth; ++i) {
    const char* part =
        kParts[input.ConsumeIntegralInRange<std::size_t>(0, kParts.size() - 1)];
    folder /= i + 1 == depth && part[0] == '.' ? "ravinelo" : part;
  }
  const Kind standing = KindOf(input);
  fs::path in_the_way = folder.lexically_normal();
  if (input.ConsumeBool() && in_the_way.parent_path() != root / "home") {
    in_the_way = in_the_way.parent_path();
  }
  if (standing != Kind::kNothing) {
    Make(in_the_way, standing, "in the way");
  }
  std::string folder_text = folder.string();
  if (input.ConsumeBool()) folder_text += '/';

  std::error_code error;
  const bool existed = fs::exists(fs::symlink_status(folder_text, error));
  const auto before = Snapshot(root);
  const std::string fault =
      ravinelo::PrepareUserFolder(folder_text, samples.string());
  const auto after = Snapshot(root);
  if (existed) {
    Check(fault.empty());
    Check(after == before);
    return;
  }
  if (!fault.empty()) {
    Check(fault.starts_with(folder.string()));
    Check(fault.find('\n') == std::string::npos);
  } else {
    Check(fs::is_directory(folder));
    std::map<std::string, std::string> held;
    for (const auto& entry : fs::directory_iterator(folder)) {
      held[entry.path().filename().string()] =
          entry.is_regular_file() && !entry.is_symlink()
              ? ravinelo::testing::ReadBytes(entry.path())
              : "(not a file)";
    }
    Check(held == copies);
  }
  // Nothing that was there before changed; what is new lies on the folder's
  // path or in the folder.
  const std::string folder_relative =
      folder.lexically_normal().lexically_relative(root).string();
  for (const auto& [name, entry] : before) {
    const auto now = after.find(name);
    Check(now != after.end() && now->second == entry);
  }
  for (const auto& [name, entry] : after) {
    if (before.contains(name)) continue;
    Check(folder_relative == name || folder_relative.starts_with(name + "/") ||
          name.starts_with(folder_relative + "/"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const ravinelo::testing::ScratchDir scratch;
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool()) {
    CheckUserFolder(input);
    return 0;
  }
  const fs::path root = scratch.path() / "run";
  fs::remove_all(root);
  fs::create_directory(root);
  CheckPrepare(input, root);
  return 0;
}

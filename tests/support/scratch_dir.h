// A fresh directory for a test that works with real files: made under
// $TMPDIR, made the current directory while the test runs (the name files
// are found in the current directory), and removed with everything in it
// afterwards.
#ifndef RAVINELO_TESTS_SUPPORT_SCRATCH_DIR_H_
#define RAVINELO_TESTS_SUPPORT_SCRATCH_DIR_H_

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/file_versions.h"
#include "runtime/stops.h"

namespace ravinelo::testing {

// The error number of the fatal error stop that `action` raises, or 0 when
// it returns normally.
template <typename Action>
int FatalErrorOf(Action&& action) {
  try {
    action();
  } catch (const Stop& stop) {
    return stop.kind == StopKind::kFatalError ? stop.error_number : -1;
  }
  return 0;
}

class ScratchDir {
 public:
  ScratchDir() : previous_(std::filesystem::current_path()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
        "/ravinelo-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
    std::filesystem::current_path(path_);
    // What earlier tests read and saved under the same names is of other
    // files.
    ForgetFileVersions();
    // Names that a failed save keeps go beside the directory, not into the
    // user's own state folder.
    state_ = path_.string() + ".state";
    if (const char* state = std::getenv("XDG_STATE_HOME")) {
      previous_state_ = state;
    }
    ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
  }
  ~ScratchDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    // Read-only files and directories inside are removed as well.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::remove_all(state_, ignored);
    if (previous_state_.has_value()) {
      ::setenv("XDG_STATE_HOME", previous_state_->c_str(), 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // What XDG_STATE_HOME names while the directory lives.
  const std::filesystem::path& state() const { return state_; }

  // Names of the entries in the directory (relative to it).
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
  std::filesystem::path state_;
  std::optional<std::string> previous_state_;
};

inline void WriteBytes(const std::filesystem::path& file,
                       std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline unsigned ModeBits(const std::filesystem::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

}  // namespace ravinelo::testing

#endif  // RAVINELO_TESTS_SUPPORT_SCRATCH_DIR_H_

// A new empty folder for one test, made in the temporary folder and removed
// with everything in it at the end, whatever the test left there.
#ifndef RAVINELO_WINDOWS_TESTS_SCRATCH_FOLDER_H_
#define RAVINELO_WINDOWS_TESTS_SCRATCH_FOLDER_H_

#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ravinelo::testing {

class ScratchFolder {
 public:
  ScratchFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (unsigned k = 0; k < 100; ++k) {
      path_ = base /
              ("ravinelo-test-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(GetTickCount64()) + "-" + std::to_string(k));
      if (CreateDirectoryW(path_.c_str(), nullptr)) return;
    }
    throw std::runtime_error("no scratch folder");
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The path of `name` in the folder, as UTF-8.
  std::string Path(const std::string& name) const {
    const std::u8string path =
        (path_ / std::u8string(name.begin(), name.end())).u8string();
    return std::string(path.begin(), path.end());
  }

 private:
  std::filesystem::path path_;
};

}  // namespace ravinelo::testing

#endif  // RAVINELO_WINDOWS_TESTS_SCRATCH_FOLDER_H_

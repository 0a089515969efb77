// The user's own folder: where it is, and how it is made the first time.
#include "app/user_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"

namespace ravinelo {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Sets an environment variable for one scope (unset for nullopt).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserFolderTest, UnderTheDataHomeOrTheHomeFolder) {
  const struct {
    std::optional<std::string> data_home, home;
    std::string folder;
  } cases[] = {
      {"/data", "/home/u", "/data/ravinelo"},
      {std::nullopt, "/home/u", "/home/u/.local/share/ravinelo"},
      {"", "/home/u", "/home/u/.local/share/ravinelo"},
      // A relative XDG_DATA_HOME is not valid and is ignored.
      {"data", "/home/u", "/home/u/.local/share/ravinelo"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const ScopedEnv data_home("XDG_DATA_HOME", c.data_home);
    const ScopedEnv home("HOME", c.home);
    EXPECT_EQ(UserFolder(), c.folder) << c.data_home.value_or("(unset)");
  }
}

TEST(UserFolderTest, MadeWithTheSamplesOnceThenLeftAsItIs) {
  ScratchDir dir;
  fs::create_directories("samples");
  WriteBytes("samples/HORSES1.DAT", "one\r\n");
  WriteBytes("samples/HORSES2.DAT", "two\r\n");
  // HORSES3.DAT is not among the samples: the folder is made without it.
  const std::string folder = (dir.path() / "data/ravinelo").string();
  EXPECT_EQ(PrepareUserFolder(folder, "samples"), "");
  EXPECT_EQ(ReadBytes(folder + "/HORSES1.DAT"), "one\r\n");
  EXPECT_EQ(ReadBytes(folder + "/HORSES2.DAT"), "two\r\n");
  EXPECT_FALSE(fs::exists(folder + "/HORSES3.DAT"));

  // The user's own edits are kept: nothing is copied again.
  WriteBytes(folder + "/HORSES1.DAT", "mine\r\n");
  fs::remove(folder + "/HORSES2.DAT");
  EXPECT_EQ(PrepareUserFolder(folder, "samples"), "");
  EXPECT_EQ(ReadBytes(folder + "/HORSES1.DAT"), "mine\r\n");
  EXPECT_FALSE(fs::exists(folder + "/HORSES2.DAT"));
}

TEST(UserFolderTest, AFolderThatCannotBeMadeIsReported) {
  ScratchDir dir;
  WriteBytes("file", "");
  const std::string error = PrepareUserFolder("file/ravinelo", "samples");
  EXPECT_NE(error.find("file/ravinelo"), std::string::npos) << error;
}

}  // namespace
}  // namespace ravinelo

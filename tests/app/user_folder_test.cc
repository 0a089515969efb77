// The user's own folder: where it is, and how it is made the first time.
#include "app/user_folder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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

// A copy that fails half-way (a file-size limit, as on a full disk) leaves
// no folder at all, and nothing hidden beside it: the next start makes it
// whole.
TEST(UserFolderTest, MadeWholeOrNotAtAll) {
  ScratchDir dir;
  fs::create_directories("samples");
  WriteBytes("samples/HORSES1.DAT", "one\r\n");
  WriteBytes("samples/HORSES2.DAT", std::string(64 * 1024, 'x'));
  WriteBytes("samples/HORSES3.DAT", "three\r\n");
  fs::create_directories("data");
  const std::string folder = (dir.path() / "data/ravinelo").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {16 * 1024, 16 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = PrepareUserFolder(folder, "samples");
    ::_exit(error.starts_with(folder + "/HORSES2.DAT: ") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::is_empty("data"));

  EXPECT_EQ(PrepareUserFolder(folder, "samples"), "");
  EXPECT_EQ(ReadBytes(folder + "/HORSES3.DAT"), "three\r\n");
  EXPECT_EQ(ReadBytes(folder + "/HORSES2.DAT").size(), 64u * 1024);
  EXPECT_EQ(
      std::distance(fs::directory_iterator("data"), fs::directory_iterator()),
      1);
}

// A link in place of the user folder, in a data folder that others may
// write: followed when it is the user's or the data folder owner's, refused
// with a line when it is another user's.
TEST(UserFolderTest, AnotherUsersLinkIsRefused) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs the superuser to give links away";
  constexpr uid_t kStranger = 4242;  // a user the system has no name for
  struct Case {
    const char* what;
    uid_t folder_owner, link_owner;
    bool refused;
  };
  const Case cases[] = {
      {"the user's own link", 0, 0, false},
      {"the data folder owner's link", kStranger, kStranger, false},
      {"another user's link", 0, kStranger, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    fs::create_directories("shared");
    fs::create_directories("elsewhere");
    ASSERT_EQ(::chown("shared", c.folder_owner, 0), 0);
    fs::permissions("shared", fs::perms(01777));
    const std::string folder = (dir.path() / "shared/ravinelo").string();
    fs::create_directory_symlink(dir.path() / "elsewhere", folder);
    ASSERT_EQ(::lchown(folder.c_str(), c.link_owner, 0), 0);
    const std::string error = PrepareUserFolder(folder, "samples");
    if (c.refused) {
      EXPECT_EQ(error, folder +
                           ": a symbolic link of user 4242 in a folder of user "
                           "root, not followed: only links of yours or of the "
                           "folder's owner are");
    } else {
      EXPECT_EQ(error, "");
    }
  }
  // A link further up, in place of the data folder itself.
  ScratchDir dir;
  fs::create_directories("shared");
  fs::create_directories("elsewhere");
  fs::permissions("shared", fs::perms(01777));
  const std::string data = (dir.path() / "shared/data").string();
  fs::create_directory_symlink(dir.path() / "elsewhere", data);
  ASSERT_EQ(::lchown(data.c_str(), kStranger, 0), 0);
  EXPECT_EQ(PrepareUserFolder(data + "/ravinelo", "samples"),
            data +
                ": a symbolic link of user 4242 in a folder of user root, not "
                "followed: only links of yours or of the folder's owner are");
  EXPECT_TRUE(fs::is_empty("elsewhere"));
}

}  // namespace
}  // namespace ravinelo

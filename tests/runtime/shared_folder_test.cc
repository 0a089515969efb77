// Name files in a folder that several users share, with two real users: a
// symbolic link that the other user plants is not followed, the names are
// never readable by the other user while they are saved, and a save keeps
// the file's owner, group and mode, also where only writing in place can.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "names/name_table.h"
#include "runtime/field_reader.h"
#include "runtime/program_end.h"
#include "runtime/stops.h"
#include "support/fault_driver.h"
#include "support/name_records.h"
#include "support/scratch_dir.h"
#include "support/test_users.h"

namespace ravinelo {
namespace {

using testing::FatalErrorOf;
using testing::NumberedNames;
using testing::OneLineRecord;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::TestUser;
using testing::TestUsers;
using testing::WriteBytes;

struct Owner {
  uid_t uid;
  gid_t gid;
};

class SharedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    users_ = testing::MakeTestUsers(&why);
    if (!why.empty()) GTEST_SKIP() << why;
    std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
  }

  // A folder of the scratch directory with this owner and mode.
  std::string Folder(const std::string& name, Owner owner, mode_t mode) {
    const std::string path = (dir_.path() / name).string();
    std::filesystem::create_directory(path);
    EXPECT_EQ(::chown(path.c_str(), owner.uid, owner.gid), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }

  static void File(const std::string& path, std::string_view bytes, Owner owner,
                   mode_t mode) {
    WriteBytes(path, bytes);
    EXPECT_EQ(::chown(path.c_str(), owner.uid, owner.gid), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
  }

  Owner Of(const TestUser& user) const { return {user.uid, user.gid}; }
  Owner InShare(const TestUser& user) const { return {user.uid, users_.share}; }

  // A step of a user in `folder`: the error number `action` stops with, or
  // 0.
  template <typename Action>
  static std::function<int()> In(const std::string& folder, Action action) {
    return [folder, action] {
      if (::chdir(folder.c_str()) != 0) return 250;
      return FatalErrorOf(action);
    };
  }

  int AsVictim(const std::function<int()>& step) {
    return testing::RunAs(users_.victim, users_.share, step);
  }
  int AsOther(const std::function<int()>& step) {
    return testing::RunAs(users_.other, users_.share, step);
  }

  ScratchDir dir_;
  TestUsers users_;
};

NameTable TableOf(const std::vector<std::string>& names) {
  NameTable table;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    table.Replace(1, slot, names[slot]);
  }
  return table;
}

// Saves these names of alternative 1 from a table that has not read them.
void SaveNames(const std::vector<std::string>& names) {
  NameTable table = TableOf(names);
  SaveNameFile(table, 1);
}

TEST_F(SharedFolderTest, LinkPlantedAfterTheLoadIsFollowedOnlyIfTrusted) {
  struct Case {
    const char* what;
    bool folder_of_other;  // the folder belongs to the link's owner
    int error;
  };
  const Case cases[] = {
      {"folder of the superuser", false, error::kPathFileAccessError},
      {"folder of the link's owner", true, 0},
  };
  const std::string old_record = OneLineRecord(NumberedNames("Vanha"));
  const std::string new_record = OneLineRecord(NumberedNames("Uusi"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = Folder(
        c.folder_of_other ? "of-other" : "of-root",
        c.folder_of_other ? InShare(users_.other) : Owner{0, users_.share},
        02775);
    const std::string name = folder + "/HORSES1.DAT";
    File(name, old_record, Of(users_.victim), 0644);
    // What the link leads to: a file of the victim's own elsewhere.
    const std::string home =
        Folder(std::string("home-") + (c.folder_of_other ? "a" : "b"),
               Of(users_.victim), 0700);
    const std::string secret = home + "/.bash_aliases";
    File(secret, "alias ls='ls -F'\n", Of(users_.victim), 0664);

    testing::SteppedChild victim(
        users_.victim, users_.share,
        In(folder,
           [] {
             NameTable table;
             LoadNameFile(table, 1);
           }),
        In(folder, [] { SaveNames(NumberedNames("Uusi")); }));
    ASSERT_EQ(victim.first_result(), 0);
    // The other user replaces the name file by a link to the victim's file.
    ASSERT_EQ(AsOther(In(folder,
                         [&] {
                           if (::unlink("HORSES1.DAT") != 0 ||
                               ::symlink(secret.c_str(), "HORSES1.DAT") != 0) {
                             FatalError(99);
                           }
                         })),
              0);
    victim.Continue();
    EXPECT_EQ(victim.Finish(), c.error);
    EXPECT_TRUE(std::filesystem::is_symlink(name));
    EXPECT_EQ(ReadBytes(secret),
              c.error == 0 ? new_record : "alias ls='ls -F'\n");
  }

  // A restore is refused as well, also for the superuser, with a shell line
  // that names the link and its owner.
  ASSERT_EQ(::chdir((dir_.path() / "of-root").c_str()), 0);
  Stop stop;
  try {
    NameTable table;
    LoadNameFile(table, 1);
  } catch (const Stop& raised) {
    stop = raised;
  }
  EXPECT_EQ(stop.error_number, error::kPathFileAccessError);
  EXPECT_EQ(FailureDescription(stop),
            "HORSES1.DAT: a symbolic link of user " + users_.other.name +
                " in a folder of user root, not followed: only links of "
                "yours or of the folder's owner are");
}

// The other user watches the folder and opens every file that appears in
// it as soon as it is told of it, while the victim saves again and again,
// by rename and in place: none of them opens.
TEST_F(SharedFolderTest, NamesAreNeverReadableByTheOtherUserDuringASave) {
  const std::string folder = Folder("shared", Owner{0, users_.share}, 02775);
  File(folder + "/HORSES1.DAT", OneLineRecord(NumberedNames("Salainen")),
       Of(users_.victim), 0600);
  constexpr int kNothingSeen = 1;
  // The watcher's inotify descriptor, in the watcher's own memory.
  const auto watch = std::make_shared<int>(-1);
  testing::SteppedChild watcher(
      users_.other, users_.share,
      [&] {
        const int fd = ::inotify_init1(IN_CLOEXEC);
        if (fd < 0 || ::inotify_add_watch(fd, folder.c_str(),
                                          IN_CREATE | IN_MOVED_TO) < 0) {
          return 1;
        }
        *watch = fd;
        return 0;
      },
      [&] {
        int seen = 0;
        int opened = 0;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
          const ssize_t length = ::read(*watch, buffer, sizeof buffer);
          if (length <= 0) return 252;
          for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            const std::string name = event->name;
            if (name == "STOP")
              return opened != 0 ? 100 + opened : seen > 0 ? 0 : kNothingSeen;
            ++seen;
            const int fd = ::open((folder + "/" + name).c_str(),
                                  O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
              ++opened;
              ::close(fd);
            }
          }
        }
      });
  ASSERT_EQ(watcher.first_result(), 0);
  watcher.Continue();
  EXPECT_EQ(AsVictim(In(folder,
                        [] {
                          for (int round = 0; round < 200; ++round) {
                            if (round == 100) {
                              // From here on the file has a second name,
                              // so the saves go in place.
                              ::link("HORSES1.DAT", "KOPIO.DAT");
                            }
                            SaveNames(NumberedNames(std::to_string(round)));
                          }
                        })),
            0);
  WriteBytes(folder + "/STOP", "");
  EXPECT_EQ(watcher.Finish(), 0);
}

TEST_F(SharedFolderTest, SaveKeepsOwnerGroupAndMode) {
  struct Case {
    const char* what;
    mode_t folder_mode;
    bool file_of_other;
    mode_t file_mode;
    bool in_place;
  };
  const Case cases[] = {
      {"setgid group folder, own file", 02775, false, 0640, false},
      {"plain group folder, own file", 0775, false, 0660, false},
      {"setgid group folder, another's file", 02775, true, 0664, true},
      {"plain group folder, another's file", 0775, true, 0660, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = Folder("group" + std::to_string(++n),
                                      Owner{0, users_.share}, c.folder_mode);
    const std::string name = folder + "/HORSES1.DAT";
    const Owner owner = InShare(c.file_of_other ? users_.other : users_.victim);
    File(name, OneLineRecord(NumberedNames("Vanha")), owner, c.file_mode);
    struct stat before, after;
    ASSERT_EQ(::stat(name.c_str(), &before), 0);
    EXPECT_EQ(AsVictim(In(folder, [] { SaveNames(NumberedNames("Uusi")); })),
              0);
    ASSERT_EQ(::stat(name.c_str(), &after), 0);
    EXPECT_EQ(ReadBytes(name), OneLineRecord(NumberedNames("Uusi")));
    EXPECT_EQ(after.st_uid, owner.uid);
    EXPECT_EQ(after.st_gid, owner.gid);
    EXPECT_EQ(after.st_mode & 07777, c.file_mode);
    EXPECT_EQ(after.st_ino == before.st_ino, c.in_place);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// Folders that refuse what a save by rename needs: a sticky folder, where
// only the owner may replace a file, a folder that may be entered but not
// listed, which cannot be synced, and one the user may not write.
TEST_F(SharedFolderTest, SaveSucceedsWhereTheFolderLimitsTheSave) {
  const std::string sticky = Folder("sticky", Owner{0, 0}, 01777);
  File(sticky + "/HORSES1.DAT", OneLineRecord(NumberedNames("Vanha")),
       Of(users_.other), 0666);
  const std::string unlisted = Folder("unlisted", Of(users_.victim), 0300);
  File(unlisted + "/HORSES1.DAT", OneLineRecord(NumberedNames("Vanha")),
       Of(users_.victim), 0644);
  // The user may write the file but not the folder: in place, with no copy
  // beside it.
  const std::string unwritable = Folder("unwritable", Owner{0, 0}, 0755);
  File(unwritable + "/HORSES1.DAT", OneLineRecord(NumberedNames("Vanha")),
       Of(users_.victim), 0644);
  for (const std::string& folder : {sticky, unlisted, unwritable}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(AsVictim(In(folder, [] { SaveNames(NumberedNames("Uusi")); })),
              0);
    EXPECT_EQ(ReadBytes(folder + "/HORSES1.DAT"),
              OneLineRecord(NumberedNames("Uusi")));
  }
  struct stat st;
  ASSERT_EQ(::stat((sticky + "/HORSES1.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, users_.other.uid);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
}

// Another user of the group renames a horse that the victim renamed too,
// in place, between the victim's load and save: the victim's save keeps the
// other version beside the file with the file's owner, group and mode, not
// the saver's own group.
TEST_F(SharedFolderTest, KeptVersionHasTheFilesGroup) {
  const std::string folder = Folder("kept", Owner{0, users_.share}, 0775);
  const std::string name = folder + "/HORSES1.DAT";
  File(name, OneLineRecord(NumberedNames("Alku")), InShare(users_.victim),
       0660);
  auto table = std::make_shared<NameTable>();
  testing::SteppedChild victim(users_.victim, users_.share,
                               In(folder, [table] { LoadNameFile(*table, 1); }),
                               In(folder, [table] {
                                 table->Replace(1, 0, "Uhrin");
                                 SaveNameFile(*table, 1);
                               }));
  ASSERT_EQ(victim.first_result(), 0);
  std::vector<std::string> theirs = NumberedNames("Alku");
  theirs[0] = "Toisen";
  ASSERT_EQ(
      AsOther(In(folder,
                 [&] { WriteBytes("HORSES1.DAT", OneLineRecord(theirs)); })),
      0);
  victim.Continue();
  EXPECT_EQ(victim.Finish(), 0);
  const std::string kept = name + ".other";
  EXPECT_EQ(ReadBytes(kept), OneLineRecord(theirs));
  struct stat st;
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, users_.victim.uid);
  EXPECT_EQ(st.st_gid, users_.share);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
}

#ifdef RAVINELO_FAULT_LIBRARY
// The save in place in a folder the user may not write, which takes no copy
// of the old bytes, killed before each of its calls in turn: the file reads
// as the old names or the new ones at every moment.
TEST_F(SharedFolderTest, KilledSaveInAnUnwritableFolderLeavesOldOrNew) {
  const std::string folder = Folder("unwritable", Owner{0, 0}, 0755);
  const std::string name = folder + "/HORSES1.DAT";
  std::vector<std::string> old_names, new_names;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    old_names.push_back("Vanha, paljon pitempi nimi " + std::to_string(slot));
    new_names.push_back("Uusi " + std::to_string(slot));
  }
  // The user runs the driver from a folder of the scratch directory.
  const testing::FaultToolsIn tools(dir_.path() / "tools");
  int kills = 0;
  for (long n = 1; n < 100; ++n) {
    SCOPED_TRACE("killed before call " + std::to_string(n));
    File(name, OneLineRecord(old_names), Of(users_.victim), 0644);
    const int killed = AsVictim([&] {
      if (::chdir(folder.c_str()) != 0) return 2;
      return testing::RunKilledAt(n, "save", new_names) ? 1 : 0;
    });
    ASSERT_TRUE(killed == 0 || killed == 1) << killed;
    std::vector<std::string> names(kNamesPerAlternative);
    FieldReader reader(name);
    while (!reader.AtEnd()) reader.ReadFieldsInto(names);
    if (killed == 0) {
      EXPECT_EQ(ReadBytes(name), OneLineRecord(new_names));
      break;
    }
    ++kills;
    EXPECT_TRUE(names == old_names || names == new_names);
  }
  EXPECT_GT(kills, 3);
}
#endif  // RAVINELO_FAULT_LIBRARY

}  // namespace
}  // namespace ravinelo

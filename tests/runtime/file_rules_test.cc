// The rules that every file of the program follows, name files, palette and
// picture alike: what is not a regular file is refused with 75 without
// blocking, so is a symbolic link of another user in a folder not theirs, a
// lock held by another program gives 70 once it has been held for 2
// seconds, nothing read makes the program loop without end, a name that
// would not read back is not saved, and a save clears away the temporary
// files of saves that were killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "names/name_table.h"
#include "runtime/display.h"
#include "runtime/field_reader.h"
#include "runtime/field_writer.h"
#include "runtime/stops.h"
#include "support/lock_holder.h"
#include "support/scratch_dir.h"
#include "sys/signals.h"
#include "title/title_picture.h"

namespace ravinelo {
namespace {

using testing::FatalErrorOf;
using testing::LockHolder;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// The ways the program opens a file, each on the file `name`.
struct Opener {
  const char* what;
  std::function<void(const std::string&)> open;
};

const std::vector<Opener>& Readers() {
  static const std::vector<Opener> readers = {
      {"name file",
       [](const std::string& name) {
         FieldReader reader(name);
         while (!reader.AtEnd()) reader.ReadField();
       }},
      {"palette",
       [](const std::string& name) {
         FieldReader reader(name);
         reader.ReadIntegerField();
       }},
      {"picture",
       [](const std::string& name) {
         Pc pc;
         SetDisplayMode(pc, 13);
         LoadMemoryImage(pc, name);
       }},
  };
  return readers;
}

void Save(const std::string& name) {
  FieldWriter writer(name);
  writer.WriteRecord(std::vector<std::string>{"new"});
  writer.Close();
}

// A picture file of one data byte, which also reads as one text field.
constexpr char kSmallFile[] =
    "\xFD\x00\xA0\x00\x00\x01\x00"
    "a";
const std::string kSmall(kSmallFile, sizeof kSmallFile - 1);

TEST(FileRulesTest, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  std::filesystem::create_symlink("/dev/zero", "zero");
  std::filesystem::create_symlink("/dev/null", "null");
  for (const Opener& reader : Readers()) {
    for (const char* name : {"fifo", "zero", "null"}) {
      EXPECT_EQ(FatalErrorOf([&] { reader.open(name); }),
                error::kPathFileAccessError)
          << reader.what << " " << name;
    }
  }
  // A save does not replace them either.
  EXPECT_EQ(FatalErrorOf([] { Save("fifo"); }), error::kPathFileAccessError);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"fifo", "zero", "null"}));
}

// A symbolic link is followed only when it is the user's or the owner's of
// the folder it stands in, by every way of opening: here links of the user
// nobody, in a folder of the superuser and in one of nobody's.
TEST(FileRulesTest, LinkOfAnotherUserIsFollowedOnlyInTheirFolder) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only the superuser can own a link of nobody";
  constexpr uid_t kNobody = 65534;
  std::vector<Opener> openers = Readers();
  openers.push_back({"save", Save});
  for (bool folder_of_nobody : {false, true}) {
    for (const Opener& opener : openers) {
      SCOPED_TRACE(std::string(opener.what) +
                   (folder_of_nobody ? ", folder of nobody" : ""));
      ScratchDir dir;
      WriteBytes("target", kSmall);
      std::filesystem::create_symlink("target", "LINK");
      ASSERT_EQ(::lchown("LINK", kNobody, kNobody), 0);
      if (folder_of_nobody) {
        ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
      }
      EXPECT_EQ(FatalErrorOf([&] { opener.open("LINK"); }),
                folder_of_nobody ? 0 : error::kPathFileAccessError);
      if (!folder_of_nobody) {
        EXPECT_EQ(ReadBytes("target"), kSmall);
      }
      EXPECT_TRUE(std::filesystem::is_symlink("LINK"));
    }
  }
}

// The same rule for each link along the way, not only the last: a link of
// the user's own leads into "sub", which nobody has made a link of theirs
// (into another folder of the user's) meanwhile; also a folder named in the
// path itself.
TEST(FileRulesTest, EveryLinkAlongThePathIsFollowedOnlyIfTrusted) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only the superuser can own a link of nobody";
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* what;
    const char* open;  // the name opened
    uid_t sub_owner;   // the owner of the link "sub"
    int error;
  };
  const Case cases[] = {
      {"through the user's link, sub the user's", "LINK", 0, 0},
      {"through the user's link, sub nobody's", "LINK", kNobody,
       error::kPathFileAccessError},
      {"sub in the path itself, nobody's", "sub/target", kNobody,
       error::kPathFileAccessError},
  };
  std::vector<Opener> openers = Readers();
  openers.push_back({"save", Save});
  for (const Case& c : cases) {
    for (const Opener& opener : openers) {
      SCOPED_TRACE(std::string(c.what) + ", " + opener.what);
      ScratchDir dir;
      std::filesystem::create_directory("elsewhere");
      WriteBytes("elsewhere/target", kSmall);
      std::filesystem::create_directory_symlink("elsewhere", "sub");
      ASSERT_EQ(::lchown("sub", c.sub_owner, c.sub_owner), 0);
      std::filesystem::create_symlink("sub/target", "LINK");
      EXPECT_EQ(FatalErrorOf([&] { opener.open(c.open); }), c.error);
      if (c.error != 0) {
        EXPECT_EQ(ReadBytes("elsewhere/target"), kSmall);
      }
    }
  }
}

// Another program's lock on `name`, taken on a descriptor of its own.
struct Lock {
  const char* what;
  bool exclusive;
  std::function<bool(int fd)> take;
};

const std::vector<Lock>& Locks() {
  const auto record = [](short type) {
    return [type](int fd) {
      struct flock lock = {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    };
  };
  static const std::vector<Lock> locks = {
      {"flock exclusive", true,
       [](int fd) { return ::flock(fd, LOCK_EX) == 0; }},
      {"flock shared", false, [](int fd) { return ::flock(fd, LOCK_SH) == 0; }},
      {"record lock for writing", true, record(F_WRLCK)},
      {"record lock for reading", false, record(F_RDLCK)},
  };
  return locks;
}

TEST(FileRulesTest, LocksOfOtherProgramsGive70) {
  for (const Lock& lock : Locks()) {
    SCOPED_TRACE(lock.what);
    ScratchDir dir;
    WriteBytes("LOCKED", kSmall);
    // Record locks of an open file description of their own, which hold
    // against the program's descriptors in this process too (a traditional
    // one would go with the first descriptor the program closes); the
    // end-to-end tests take traditional ones in another process.
    const int other = ::open("LOCKED", O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_TRUE(lock.take(other));
    for (const Opener& reader : Readers()) {
      // Readers beside each other are no obstacle.
      EXPECT_EQ(FatalErrorOf([&] { reader.open("LOCKED"); }),
                lock.exclusive ? error::kPermissionDenied : 0)
          << reader.what;
    }
    // Replacing the file is refused under any lock; it stays as it was.
    EXPECT_EQ(FatalErrorOf([] { Save("LOCKED"); }), error::kPermissionDenied);
    EXPECT_EQ(ReadBytes("LOCKED"), kSmall);
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"LOCKED"}));
    ::close(other);
    EXPECT_EQ(FatalErrorOf([] { Save("LOCKED"); }), 0);
  }
}

// Another program that holds the file locked for a moment, as its own save
// does: every way of opening waits for the lock to go.
TEST(FileRulesTest, LockHeldForAMomentIsWaitedFor) {
  using std::chrono::milliseconds;
  constexpr milliseconds kHeld{300};
  std::vector<Opener> openers = Readers();
  openers.push_back({"save", Save});
  for (const Opener& opener : openers) {
    SCOPED_TRACE(opener.what);
    ScratchDir dir;
    WriteBytes("LOCKED", kSmall);
    LockHolder holder("LOCKED");
    ASSERT_TRUE(holder.locked());
    std::thread release([&] {
      std::this_thread::sleep_for(kHeld);
      holder.Release();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FatalErrorOf([&] { opener.open("LOCKED"); }), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              kHeld - milliseconds(50));
    release.join();
  }
}

// An end asked for while a load waits for another program's lock ends the
// load at once; a save waits on for the lock, since it is finished first.
TEST(FileRulesTest, EndAskedForEndsALoadsLockWaitButNotASaves) {
  using std::chrono::milliseconds;
  constexpr milliseconds kHeld{600};
  std::vector<Opener> openers = Readers();
  openers.push_back({"save", Save});
  for (const Opener& opener : openers) {
    const bool saving = std::string(opener.what) == "save";
    SCOPED_TRACE(opener.what);
    ScratchDir dir;
    WriteBytes("LOCKED", kSmall);
    LockHolder holder("LOCKED");
    ASSERT_TRUE(holder.locked());
    std::thread release([&] {
      std::this_thread::sleep_for(kHeld);
      holder.Release();
    });
    InstallSignalHandlers();
    NoteEnd(SIGTERM);
    const auto start = std::chrono::steady_clock::now();
    int stopped_by = 0;
    int error = -1;
    try {
      error = FatalErrorOf([&] { opener.open("LOCKED"); });
    } catch (const SignalStop& stop) {
      stopped_by = stop.signal_number;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    RemoveSignalHandlers();
    if (saving) {
      EXPECT_EQ(stopped_by, 0);
      EXPECT_EQ(error, 0);
      EXPECT_GE(waited, kHeld - milliseconds(50));
    } else {
      EXPECT_EQ(stopped_by, SIGTERM) << "error " << error;
      EXPECT_LT(waited, kHeld / 2);
    }
    release.join();
  }
}

TEST(FileRulesTest, SparseFileOfNulBytesIsReadThrough) {
  ScratchDir dir;
  // 64 MiB of NUL bytes, none on disk, then a field: the NULs are dropped
  // and do not count toward the field limit, so the read goes on through
  // all of them to the field at the end.
  constexpr off_t kNuls = off_t{64} << 20;
  for (const auto& [tail, text, number] :
       {std::tuple{"\"x\"", "x", 0}, std::tuple{"12", "12", 12}}) {
    const int fd = ::open("SPARSE", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, tail, std::strlen(tail), kNuls),
              static_cast<ssize_t>(std::strlen(tail)));
    ::close(fd);
    FieldReader fields("SPARSE");
    EXPECT_EQ(fields.ReadField(), text);
    EXPECT_TRUE(fields.AtEnd());
    if (number != 0) {
      FieldReader numbers("SPARSE");
      EXPECT_EQ(numbers.ReadIntegerField(), number);
    }
  }
}

TEST(FileRulesTest, SignalEndsTheReadOfAHugeSparseFile) {
  ScratchDir dir;
  // A tebibyte of NUL bytes, none on disk: the read goes on (no field limit
  // stops it), and a SIGTERM from outside ends it before the next block.
  const int fd = ::open("SPARSE", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
  ::close(fd);
  InstallSignalHandlers();
  using Clock = std::chrono::steady_clock;
  Clock::time_point signalled;
  // Before the sender starts its wait: the read takes at least that wait.
  const auto started = Clock::now();
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    signalled = Clock::now();
    ::kill(::getpid(), SIGTERM);
  });
  int stopped_by = 0;
  int error = -1;
  try {
    error = FatalErrorOf([] {
      FieldReader reader("SPARSE");
      while (!reader.AtEnd()) reader.ReadField();
    });
  } catch (const SignalStop& stop) {
    stopped_by = stop.signal_number;
  }
  const auto ended = Clock::now();
  sender.join();
  RemoveSignalHandlers();
  EXPECT_EQ(stopped_by, SIGTERM) << "error " << error;
  // It was still reading when the signal came, and stopped soon after (the
  // promptness itself is measured by the field benchmark).
  EXPECT_GE(ended, signalled);
  EXPECT_GE(ended - started, std::chrono::milliseconds(300));
  EXPECT_LT(ended - signalled, std::chrono::seconds(5));
}

TEST(FileRulesTest, NameThatWouldNotReadBackIsNotSaved) {
  ScratchDir dir;
  NameTable table;
  // With its opening quote a field of 32,766 bytes reaches the limit.
  table.Replace(1, 39, std::string(32'765, 'n'));
  SaveNameFile(table, 1);
  NameTable back;
  LoadNameFile(back, 1);
  EXPECT_EQ(back.Get(1, 39), table.Get(1, 39));

  // Bytes that a name file cannot carry are left out and do not count.
  table.Replace(1, 20, std::string(32'765, 'm') + "\"\"");
  EXPECT_EQ(FatalErrorOf([&] { SaveNameFile(table, 1); }), 0);
  const std::string before = ReadBytes("HORSES1.DAT");
  table.Replace(1, 20, std::string(32'766, 'm'));
  EXPECT_EQ(FatalErrorOf([&] { SaveNameFile(table, 1); }),
            error::kIllegalFunctionCall);
  table.Replace(1, 20, std::string(100'000, 'm'));
  EXPECT_EQ(FatalErrorOf([&] { SaveNameFile(table, 1); }),
            error::kIllegalFunctionCall);
  EXPECT_TRUE(ReadBytes("HORSES1.DAT") == before);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"HORSES1.DAT"}));
}

// The pid of a process that has ended.
pid_t EndedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(FileRulesTest, SaveRemovesTemporaryFilesThatNoLiveProcessOwns) {
  ScratchDir dir;
  const std::string ended = std::to_string(EndedProcess());
  const std::string alive = std::to_string(::getpid());
  const std::string stale = ".HORSES1.DAT." + ended + "-0.tmp";
  const std::string stale_too = ".HORSES1.DAT." + ended + "-17.tmp";
  const std::string locked = ".HORSES1.DAT." + ended + "-1.tmp";
  const std::set<std::string> kept = {
      "HORSES1.DAT",
      locked,                                  // its lock holder lives
      ".HORSES1.DAT." + alive + "-0.tmp",      // its writer lives
      ".HORSES2.DAT." + ended + "-0.tmp",      // another file's
      ".HORSES1.DAT.x" + ended + "-0.tmp",     // not of this form
      "HORSES1.DAT." + ended + "-0.tmp",       // not hidden
      ".HORSES1.DAT." + ended + "-0.tmp.old",  // not of this form
  };
  for (const std::string& name : kept) WriteBytes(name, "x");
  WriteBytes(stale, "old new content");
  WriteBytes(stale_too, "");
  const int holder = ::open(locked.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  std::filesystem::create_directory(".HORSES1.DAT." + ended + "-2.tmp");
  std::set<std::string> expected = kept;
  expected.insert(".HORSES1.DAT." + ended + "-2.tmp");  // a directory

  NameTable table;
  SaveNameFile(table, 1);
  EXPECT_EQ(dir.Entries(), expected);
  ::close(holder);
}

}  // namespace
}  // namespace ravinelo

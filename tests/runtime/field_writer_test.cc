#include "runtime/field_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "runtime/field_reader.h"
#include "runtime/stops.h"
#include "support/file_size_limit.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::FatalErrorOf;
using testing::FatalErrorWithFileSizeLimit;
using testing::ModeBits;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

using namespace std::string_literals;

TEST(FieldWriterTest, RecordLines) {
  struct Case {
    std::vector<std::vector<std::string>> records;
    std::string bytes;
  };
  const Case cases[] = {
      {{{"a", "", "b c"}}, "\"a\",\"\",\"b c\"\r\n"},
      {{{""}}, "\"\"\r\n"},
      {{{" x, y "}, {"2"}}, "\" x, y \"\r\n\"2\"\r\n"},
      {{{"\x84\x94"}}, "\"\x84\x94\"\r\n"},
      // Bytes a field cannot carry are left out.
      {{{"a\"b\x1A"
         "c\0d"s}},
       "\"abcd\"\r\n"},
      {{}, ""},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    FieldWriter writer("OUT.DAT");
    for (const auto& record : c.records) writer.WriteRecord(record);
    writer.Close();
    EXPECT_EQ(ReadBytes("OUT.DAT"), c.bytes);
  }
}

TEST(FieldWriterTest, LineReadsBackAsItsTexts) {
  ScratchDir dir;
  const std::vector<std::string> texts = {"",   " lead",  "trail ", "a,b",
                                          "\t", "x\r\ny", "\x84",   ""};
  {
    FieldWriter writer("BACK.DAT");
    writer.WriteRecord(texts);
    writer.Close();
  }
  FieldReader reader("BACK.DAT");
  for (const std::string& text : texts) EXPECT_EQ(reader.ReadField(), text);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(FieldWriterTest, ReplacesWholeFileKeepingModeAndLinks) {
  ScratchDir dir;
  WriteBytes("OLD.DAT", std::string(1000, 'z'));
  std::filesystem::permissions("OLD.DAT", std::filesystem::perms(0640));
  std::filesystem::create_directory("real");
  WriteBytes("real/target.dat", "old");
  std::filesystem::create_symlink("real/target.dat", "LINK.DAT");
  WriteBytes("lower.dat", "old");

  const std::vector<std::string> line = {"12345678"};  // 10 bytes with quotes
  for (const char* name : {"OLD.DAT", "LINK.DAT", "LOWER.DAT", "NEW.DAT"}) {
    FieldWriter writer(name);
    writer.WriteRecord(line);
    writer.Close();
  }
  EXPECT_EQ(ReadBytes("OLD.DAT"), "\"12345678\"\r\n");
  EXPECT_EQ(ModeBits("OLD.DAT"), 0640u);
  EXPECT_TRUE(std::filesystem::is_symlink("LINK.DAT"));
  EXPECT_EQ(ReadBytes("real/target.dat"), "\"12345678\"\r\n");
  EXPECT_EQ(ReadBytes("lower.dat"), "\"12345678\"\r\n");
  EXPECT_EQ(ReadBytes("NEW.DAT"), "\"12345678\"\r\n");
  // Nothing else appeared beside them: the temporary files are gone.
  EXPECT_EQ(dir.Entries(),
            (std::set<std::string>{"LINK.DAT", "NEW.DAT", "OLD.DAT",
                                   "lower.dat", "real"}));
  EXPECT_EQ(std::filesystem::directory_iterator("real")->path().filename(),
            "target.dat");
}

// What a rename would lose or change makes the save go in place: the file
// keeps its inode and with it its other names, its extended attributes and
// its access control list.
TEST(FieldWriterTest, SaveGoesInPlaceWhereARenameWouldLoseSomething) {
  struct Case {
    const char* what;
    const char* mark;   // shell command that gives OLD.DAT what is kept
    const char* check;  // shell command that succeeds while it is kept
    bool in_place;
  };
  const Case cases[] = {
      {"plain file", "true", "true", false},
      {"second hard link", "ln OLD.DAT TOO.DAT", "test OLD.DAT -ef TOO.DAT",
       true},
      {"extended attribute", "setfattr -n user.kept -v yes OLD.DAT",
       "getfattr -n user.kept --only-values OLD.DAT | grep -qx yes", true},
      {"access control list", "setfacl -m u:nobody:r OLD.DAT",
       "getfacl -c OLD.DAT | grep -qx user:nobody:r--", true},
  };
  const std::vector<std::string> line = {"uusi"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteBytes("OLD.DAT", "\"vanha\"\r\n");
    std::filesystem::permissions("OLD.DAT", std::filesystem::perms(0640));
    if (std::system(c.mark) != 0) GTEST_SKIP() << "cannot run: " << c.mark;
    const std::set<std::string> entries = dir.Entries();
    struct stat before, after;
    ASSERT_EQ(::stat("OLD.DAT", &before), 0);
    {
      FieldWriter writer("OLD.DAT");
      EXPECT_EQ(writer.in_place(), c.in_place);
      writer.WriteRecord(line);
      writer.Close();
    }
    ASSERT_EQ(::stat("OLD.DAT", &after), 0);
    EXPECT_EQ(ReadBytes("OLD.DAT"), "\"uusi\"\r\n");
    EXPECT_EQ(after.st_ino == before.st_ino, c.in_place);
    EXPECT_EQ(std::system(c.check), 0) << c.check;
    EXPECT_EQ(ModeBits("OLD.DAT"), 0640u);
    EXPECT_EQ(dir.Entries(), entries);
  }
}

// Names planted where a save might put its temporary file, such as the
// first two hundred of a counter after the process id, do not stop the save,
// and a link among them leads nowhere.
TEST(FieldWriterTest, PlantedNamesDoNotStopTheSave) {
  ScratchDir dir;
  WriteBytes("victim", "untouched");
  WriteBytes("HORSES1.DAT", "old");
  std::set<std::string> entries = {"HORSES1.DAT", "victim"};
  const std::string pid = std::to_string(::getpid());
  for (int n = 0; n < 200; ++n) {
    const std::string name =
        ".HORSES1.DAT." + pid + "-" + std::to_string(n) + ".tmp";
    std::filesystem::create_symlink("victim", name);
    entries.insert(name);
  }
  FieldWriter writer("HORSES1.DAT");
  writer.WriteRecord(std::vector<std::string>{"new"});
  writer.Close();
  EXPECT_EQ(ReadBytes("HORSES1.DAT"), "\"new\"\r\n");
  EXPECT_EQ(ReadBytes("victim"), "untouched");
  EXPECT_EQ(dir.Entries(), entries);
}

TEST(FieldWriterTest, OpeningFailuresLeaveEverythingAsItWas) {
  ScratchDir dir;
  WriteBytes("READONLY.DAT", "keep");
  // No write permission bit: refused, also for the superuser.
  std::filesystem::permissions("READONLY.DAT", std::filesystem::perms(0444));
  std::filesystem::create_directory("FOLDER.DAT");
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {
      {"READONLY.DAT", error::kPathFileAccessError},
      {"FOLDER.DAT", error::kPathFileAccessError},
      {"NO-SUCH-DIR/FILE.DAT", error::kPathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FatalErrorOf([&] { FieldWriter writer(c.name); }), c.error)
        << c.name;
  }
  EXPECT_EQ(ReadBytes("READONLY.DAT"), "keep");
  EXPECT_EQ(ModeBits("READONLY.DAT"), 0444u);
  EXPECT_EQ(dir.Entries(),
            (std::set<std::string>{"FOLDER.DAT", "READONLY.DAT"}));
}

TEST(FieldWriterTest, UnclosedWriterIsAbandoned) {
  ScratchDir dir;
  WriteBytes("KEEP.DAT", "old content\r\n");
  {
    FieldWriter writer("KEEP.DAT");
    // More than the writer keeps in memory, so part of it reached the disk.
    const std::vector<std::string> big(20, std::string(10'000, 'n'));
    writer.WriteRecord(big);
  }
  EXPECT_EQ(ReadBytes("KEEP.DAT"), "old content\r\n");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"KEEP.DAT"}));
}

TEST(FieldWriterTest, DiskFullKeepsTheOldFile) {
  ScratchDir dir;
  WriteBytes("FULL.DAT", "\"old\"\r\n");
  // 5 KB and 500 KB, the latter more than the writer keeps in memory.
  for (std::size_t texts : {std::size_t{1}, std::size_t{100}}) {
    const int error = FatalErrorWithFileSizeLimit(1000, [texts] {
      FieldWriter writer("FULL.DAT");
      const std::vector<std::string> record(texts, std::string(5000, 'f'));
      writer.WriteRecord(record);
      writer.Close();
    });
    EXPECT_EQ(error, error::kDiskFull) << texts;
    EXPECT_EQ(ReadBytes("FULL.DAT"), "\"old\"\r\n");
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"FULL.DAT"}));
  }
}

}  // namespace
}  // namespace ravinelo

// Where the title picture is looked for, and the line that names the file
// and the reason after a fatal stop, through the whole program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/picture_files.h"
#include "support/program_fixture.h"
#include "title/title_sequence.h"

namespace ravinelo::testing {
namespace {

namespace fs = std::filesystem;

// The colours of the first picture shown in mode 13 (the title as it waits).
class TitleLookupTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    host.set_on_present([this](Pc& pc) {
      if (pc.display.current.mode == 13 && !first_title_) {
        first_title_ = pc.colours.Register(1);
      }
    });
  }

  // An installed share/ravinelo with the sample palette (register 1 is
  // 1, 22, 43; the working directory's black title has it 0, 0, 0).
  void Install() {
    fs::create_directories("share/ravinelo");
    WriteBytes("share/ravinelo/ravinelo.pal", PaletteText(SamplePalette()));
    WriteBytes("share/ravinelo/ravinelo.kuv",
               PictureFile(0xA000, 0, 64000, SamplePixels()));
    installed_picture_dir = (dir.path() / "share/ravinelo").string();
  }

  void RunToMenuAndQuit() {
    DismissTitle();
    host.AddLine("9");
    ASSERT_EQ(Run(), 0);
  }

  std::optional<Rgb6> first_title_;
};

TEST_F(TitleLookupTest, InstalledPictureWhenTheWorkingDirectoryHasNone) {
  Install();
  std::remove("ravinelo.pal");
  std::remove("ravinelo.kuv");
  RunToMenuAndQuit();
  ASSERT_TRUE(first_title_);
  EXPECT_EQ(*first_title_, (Rgb6{1, 22, 43}));
}

TEST_F(TitleLookupTest, WorkingDirectoryComesFirst) {
  Install();
  RunToMenuAndQuit();
  ASSERT_TRUE(first_title_);
  EXPECT_EQ(*first_title_, (Rgb6{0, 0, 0}));
}

TEST_F(TitleLookupTest, PaletteInAnyLetterCaseKeepsTheWorkingDirectory) {
  Install();
  fs::rename("ravinelo.pal", "RAVINELO.PAL");
  EXPECT_EQ(TitlePictureBase(installed_picture_dir), "ravinelo");
}

TEST_F(TitleLookupTest, PictureFileAloneDoesNotHoldTheWorkingDirectory) {
  // The two files are taken from one place: a lone ravinelo.kuv here does
  // not pair with an installed palette.
  Install();
  std::remove("ravinelo.pal");
  EXPECT_EQ(TitlePictureBase(installed_picture_dir),
            installed_picture_dir + "/ravinelo");
}

TEST_F(TitleLookupTest, NeitherGivesTheReportForTheWorkingDirectory) {
  installed_picture_dir = (dir.path() / "share/ravinelo").string();  // empty
  std::remove("ravinelo.pal");
  DismissTitle();  // the black screen's key wait is the report's
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(outcome.failure, "ravinelo.pal: No such file or directory");
  EXPECT_EQ(host.stdout_bytes().rfind("File not found in module RAVINELO", 0),
            0u)
      << host.stdout_bytes();
}

struct FailureCase {
  std::string name;
  std::function<void()> prepare;
  std::vector<std::string> replies;  // after the title
  std::string failure;               // RunOutcome::failure
};

class FailureLineTest : public ProgramTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureLineTest, NamesTheFileAndTheReason) {
  const FailureCase& c = GetParam();
  c.prepare();
  DismissTitle();
  for (const std::string& reply : c.replies) host.AddLine(reply);
  host.Add(keys::Char('x'));  // the key wait after the report
  const std::optional<int> status = Run();
  ASSERT_TRUE(status.has_value()) << host.last().Row(2);
  EXPECT_EQ(*status, c.failure.empty() ? 0 : 1);
  EXPECT_EQ(outcome.failure, c.failure);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, FailureLineTest,
    ::testing::Values(
        FailureCase{"MissingNameFile",
                    [] { std::remove("HORSES2.DAT"); },
                    {},
                    "HORSES2.DAT: No such file or directory"},
        FailureCase{"NameFileIsADirectory",
                    [] {
                      std::remove("HORSES1.DAT");
                      fs::create_directory("HORSES1.DAT");
                    },
                    {},
                    "HORSES1.DAT: Is a directory"},
        FailureCase{"ShortNameFile",
                    [] { WriteBytes("HORSES3.DAT", "\"a\",\"b\"\r\n"); },
                    {},
                    "HORSES3.DAT: Input past end of file"},
        FailureCase{"PaletteNumberTooLarge",
                    [] { WriteBytes("ravinelo.pal", "99999\r\n"); },
                    {},
                    "ravinelo.pal: Overflow"},
        FailureCase{"ShortPictureFile",
                    [] { WriteBytes("ravinelo.kuv", "\xFD\x00\xA0"); },
                    {},
                    "ravinelo.kuv: Bad file mode"},
        FailureCase{"SaveOfAReadOnlyFile",
                    [] { ::chmod("HORSES1.DAT", 0444); },
                    {"8", ""},
                    "HORSES1.DAT: Permission denied"},
        FailureCase{"CaseMatchedFileIsNamedAsItIs",
                    [] {
                      fs::rename("HORSES1.DAT", "horses1.dat");
                      ::chmod("horses1.dat", 0444);
                    },
                    {"8", ""},
                    "horses1.dat: Permission denied"},
        FailureCase{"NormalEndHasNone", [] {}, {"9"}, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ravinelo::testing

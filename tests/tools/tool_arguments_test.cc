// The command lines of the two picture tools: --help and --version on
// standard output with status 0, usage errors on standard error with
// status 2, and ravinelo-draw-title's refusal to take an option as a file
// name or to overwrite a file of another kind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// What one run left behind: the exit status, or -1 when the shell that ran the command did not
// exit normally, and the full text of both output streams.
struct ToolRun {
  int status;
  std::string out, err;
};

// Runs through the shell and passes the output through two files in the current directory, so the
// caller needs a ScratchDir alive around the call. The arguments reach the shell unquoted: "a b c"
// becomes three arguments, and a redirection in them takes effect.
ToolRun Tool(const std::string& tool, const std::string& arguments) {
  // The arguments last, so that a redirection among them wins.
  const std::string command = std::string(RAVINELO_BUILD_DIR) + "/tools/" +
                              tool + " >stdout.txt 2>stderr.txt " + arguments;
  // The shell creates both files before the tool starts, so reading them back works for a silent
  // tool too. When a later redirection takes standard output elsewhere, stdout.txt still exists
  // but stays empty.
  const int status = std::system(command.c_str());
  ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
              ReadBytes("stdout.txt"), ReadBytes("stderr.txt")};
  // Removed after their contents are in `run` and before the caller looks at the directory: the
  // check below that the directory is empty would otherwise find these two files.
  fs::remove("stdout.txt");
  fs::remove("stderr.txt");
  return run;
}

// One command line and its expected answer. Standard output is matched by its beginning, standard
// error as a whole, so an empty `err` demands silence there.
struct Case {
  std::string name;
  std::string tool;
  std::string arguments;
  int status;
  // Empty means that nothing may be printed, not that the output is left unchecked.
  std::string out_start;  // what standard output starts with
  std::string err;        // all of standard error
};

// googletest finds this by argument-dependent lookup and then prints the case's name on a failure
// instead of the bytes of the struct. It must stay in the namespace of Case to be found.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Carries the Case to the TEST_P body. The instances are listed under Tools/ToolArgumentsTest, so
// the plain TEST with the same suite name further down forms a suite of its own and does not use
// this class.
class ToolArgumentsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ToolArgumentsTest, AnswersAsGnuToolsDo) {
  const Case& c = GetParam();
  ScratchDir dir;
  const ToolRun run = Tool(c.tool, c.arguments);
  EXPECT_EQ(run.status, c.status);
  // substr stops at the end of the text, so output shorter than the expected beginning gives a
  // failed comparison and no exception.
  EXPECT_EQ(run.out.substr(0, c.out_start.size()), c.out_start) << run.out;
  // An empty beginning matches whatever was printed, so silence needs this check of its own.
  if (c.out_start.empty()) {
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(run.err, c.err);
  // No file is made from a command line that does nothing.
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

// The last line of standard error after a usage error. The cases append it to the message, so the
// text is compared up to its final newline.
const std::string kPictureTry =
    "Try 'ravinelo-picture --help' for more information.\n";
const std::string kDrawTry =
    "Try 'ravinelo-draw-title --help' for more information.\n";

// Long options may be shortened, as "--he" and "--v" show, and help is answered even after a
// complete command: "to-png a b c --he" prints the usage with status 0 and converts nothing. Size
// 15 lies just below the smallest permitted size, 16, and gets the same message as the word "big".
// The lambda makes the case name the test name, so names must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolArgumentsTest,
    ::testing::Values(
        Case{"PictureHelp", "ravinelo-picture", "--help", 0,
             "usage: ravinelo-picture to-png PALETTE PICTURE OUT.png\n", ""},
        Case{"PictureShortHelp", "ravinelo-picture", "-h", 0,
             "usage: ravinelo-picture to-png", ""},
        Case{"PictureHelpAfterACommand", "ravinelo-picture",
             "to-png a b c --he", 0, "usage: ravinelo-picture to-png", ""},
        Case{"PictureVersion", "ravinelo-picture", "--version", 0,
             "ravinelo-picture (Ravinelo) 1.02\nCopyright (C) 2026 The "
             "Ravinelo developers\nLicense GPLv3+",
             ""},
        Case{"PictureShortVersion", "ravinelo-picture", "-V", 0,
             "ravinelo-picture (Ravinelo) 1.02\n", ""},
        Case{"PictureNothing", "ravinelo-picture", "", 2, "",
             "ravinelo-picture: a command is missing\n" + kPictureTry},
        Case{"PictureUnknownCommand", "ravinelo-picture", "convert a b c", 2,
             "", "ravinelo-picture: unknown command 'convert'\n" + kPictureTry},
        Case{"PictureTooFewFiles", "ravinelo-picture", "to-png a.pal", 2, "",
             "ravinelo-picture: to-png takes 3 files, not 1\n" + kPictureTry},
        Case{"PictureTooManyFiles", "ravinelo-picture",
             "from-png a.png b.pal c.kuv d", 2, "",
             "ravinelo-picture: from-png takes 3 files, not 4\n" + kPictureTry},
        Case{"PictureIconSizeNotANumber", "ravinelo-picture",
             "to-icon big a.pal a.kuv a.png", 2, "",
             "ravinelo-picture: SIZE must be a number of pixels from 16 to "
             "1024 or scalable, not 'big'\n" +
                 kPictureTry},
        Case{"PictureIconTooSmall", "ravinelo-picture",
             "to-icon 15 a.pal a.kuv a.png", 2, "",
             "ravinelo-picture: SIZE must be a number of pixels from 16 to "
             "1024 or scalable, not '15'\n" +
                 kPictureTry},
        Case{"PictureUnknownOption", "ravinelo-picture", "--frob", 2, "",
             "ravinelo-picture: unrecognized option '--frob'\n" + kPictureTry},
        Case{"PictureUnknownShortOption", "ravinelo-picture", "to-png -q", 2,
             "", "ravinelo-picture: invalid option -- 'q'\n" + kPictureTry},
        Case{"DrawHelp", "ravinelo-draw-title", "--help", 0,
             "usage: ravinelo-draw-title OUT.png\n", ""},
        Case{"DrawShortHelp", "ravinelo-draw-title", "-h", 0,
             "usage: ravinelo-draw-title OUT.png\n", ""},
        Case{"DrawVersion", "ravinelo-draw-title", "--version", 0,
             "ravinelo-draw-title (Ravinelo) 1.02\nCopyright (C) 2026", ""},
        Case{"DrawAbbreviatedVersion", "ravinelo-draw-title", "--v", 0,
             "ravinelo-draw-title (Ravinelo) 1.02\n", ""},
        Case{"DrawNothing", "ravinelo-draw-title", "", 2, "",
             "ravinelo-draw-title: one PNG file or a palette file and a "
             "picture file, not 0 files\n" +
                 kDrawTry},
        Case{"DrawThreeFiles", "ravinelo-draw-title", "a b c", 2, "",
             "ravinelo-draw-title: one PNG file or a palette file and a "
             "picture file, not 3 files\n" +
                 kDrawTry},
        Case{"DrawUnknownOption", "ravinelo-draw-title", "--frob", 2, "",
             "ravinelo-draw-title: unrecognized option '--frob'\n" + kDrawTry},
        Case{"DrawDashFileName", "ravinelo-draw-title", "-x.png", 2, "",
             "ravinelo-draw-title: invalid option -- 'x'\n" + kDrawTry},
        // After "--" too: a name that starts with '-' is never a file.
        Case{"DrawDashFileNameAfterDashDash", "ravinelo-draw-title",
             "-- -title.png", 2, "",
             "ravinelo-draw-title: '-title.png' is not taken as a file name "
             "(write ./-title.png for a file of that name)\n" +
                 kDrawTry},
        Case{"DrawLoneDash", "ravinelo-draw-title", "-", 2, "",
             "ravinelo-draw-title: '-' is not taken as a file name (write "
             "./- for a file of that name)\n" +
                 kDrawTry}),
    [](const auto& info) { return info.param.name; });

// Help and version into a full disk: the failed write is told, status 1.
TEST(ToolArgumentsTest, FailedWriteOfHelpOrVersionEndsWithOne) {
  ScratchDir dir;
  for (const char* tool : {"ravinelo-picture", "ravinelo-draw-title"}) {
    for (const char* option : {"--help", "--version"}) {
      // This redirection follows the one to stdout.txt that Tool writes, and the shell lets the
      // last one win. /dev/full can be opened, but writes to it fail with ENOSPC.
      const ToolRun run = Tool(tool, std::string(option) + " >/dev/full");
      EXPECT_EQ(run.status, 1) << tool << " " << option;
      // The part after "write error: " is the system's own text for ENOSPC.
      EXPECT_EQ(run.err,
                std::string(tool) + ": write error: No space left on device\n")
          << tool << " " << option;
    }
  }
}

// Files laid out before ravinelo-draw-title runs, and what must come of them. A status of 0 means
// that the output is checked as newly drawn; another status means that the listed files must keep
// their bytes.
struct OverwriteCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // already there
  std::string arguments;
  int status;
  std::string err_part;  // in standard error; empty for none at all
};

void PrintTo(const OverwriteCase& c, std::ostream* out) { *out << c.name; }

class DrawTitleOverwriteTest : public ::testing::TestWithParam<OverwriteCase> {
};

// Reads from the source tree, not from the scratch directory. The case table below calls it too,
// while its values are being built and before a test body has made a scratch directory.
std::string ShippedFile(const char* name) {
  return ReadBytes(std::string(RAVINELO_SOURCE_DIR) + "/data/" + name);
}

// Lays out the files, runs the tool once and then takes one of two paths by the expected status:
// compare the drawn output, or compare the old files with the bytes they were given.
TEST_P(DrawTitleOverwriteTest, ReplacesOnlyAFileOfItsKind) {
  const OverwriteCase& c = GetParam();
  ScratchDir dir;
  for (const auto& [name, bytes] : c.files) WriteBytes(name, bytes);
  const ToolRun run = Tool("ravinelo-draw-title", c.arguments);
  EXPECT_EQ(run.status, c.status) << run.err;
  if (c.err_part.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
  }
  if (c.status == 0) {
    // Drawn: the shipped picture, or a PNG.
    if (fs::exists("out.pal")) {
      // The pair is drawn together, so the existence of out.pal decides that both files are
      // compared, byte for byte, with the shipped ones.
      EXPECT_EQ(ReadBytes("out.pal"), ShippedFile("ravinelo.pal"));
      EXPECT_EQ(ReadBytes("out.kuv"), ShippedFile("ravinelo.kuv"));
    } else {
      // Compares the eight bytes of the PNG signature. The picture itself is not decoded here.
      EXPECT_EQ(ReadBytes("out.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    }
  } else {
    // Refused: every file as it was.
    for (const auto& [name, bytes] : c.files) {
      // Goes through the whole list, so in the swapped case the second file must be untouched as
      // well, although the message names the first.
      EXPECT_EQ(ReadBytes(name), bytes) << name;
    }
  }
}

// Only the signature is real; the rest is plain text. The case PngReplaced expects this file to be
// replaced, so the tool has to go by how the file begins and not by whether it decodes.
const std::string kPng = "\x89PNG\r\n\x1a\n and what follows";

// The file name in an expected message tells which of two files was refused: a palette in the
// place of the picture must be reported for out.kuv, while for a swapped pair the palette place,
// out.pal, is reported. An empty file has no signature and is kept like a text file.
INSTANTIATE_TEST_SUITE_P(
    Files, DrawTitleOverwriteTest,
    ::testing::Values(
        OverwriteCase{"NewPng", {}, "out.png", 0, ""},
        OverwriteCase{"PngReplaced", {{"out.png", kPng}}, "out.png", 0, ""},
        OverwriteCase{"TextFileKept",
                      {{"out.png", "my notes\n"}},
                      "out.png",
                      1,
                      "out.png: is not a PNG file; it is left as it is"},
        OverwriteCase{"EmptyFileKept",
                      {{"out.png", ""}},
                      "out.png",
                      1,
                      "is not a PNG file"},
        OverwriteCase{"NewPair", {}, "out.pal out.kuv", 0, ""},
        OverwriteCase{"PairReplaced",
                      {{"out.pal", ShippedFile("ravinelo.pal")},
                       {"out.kuv", ShippedFile("ravinelo.kuv")}},
                      "out.pal out.kuv",
                      0,
                      ""},
        OverwriteCase{"NameFileAsPaletteKept",
                      {{"out.pal", ShippedFile("HORSES1.DAT")}},
                      "out.pal out.kuv",
                      1,
                      "out.pal: is not a palette file"},
        OverwriteCase{"PaletteAsPictureKept",
                      {{"out.kuv", ShippedFile("ravinelo.pal")}},
                      "out.pal out.kuv",
                      1,
                      "out.kuv: is not a picture file"},
        // The two swapped: neither is of the kind its place asks for.
        OverwriteCase{"SwappedPairKept",
                      {{"out.pal", ShippedFile("ravinelo.kuv")},
                       {"out.kuv", ShippedFile("ravinelo.pal")}},
                      "out.pal out.kuv",
                      1,
                      "out.pal: is not a palette file"}),
    [](const auto& info) { return info.param.name; });

// A name that is not a regular file (here a folder) is not replaced.
TEST(DrawTitleOverwriteTest, FolderIsNotReplaced) {
  ScratchDir dir;
  // OverwriteCase can describe files with bytes but no folder, hence a test apart from the table.
  fs::create_directory("out.png");
  const ToolRun run = Tool("ravinelo-draw-title", "out.png");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("is not a PNG file"), std::string::npos) << run.err;
  // The refusal must also leave the folder in place, not remove it and fail afterwards.
  EXPECT_TRUE(fs::is_directory("out.png"));
}

}  // namespace
}  // namespace ravinelo

// The shipped title picture and its image in the documentation are what the
// project's own tools make: the palette and picture files are what the
// title generator draws, and docs/title.png is the converter's PNG of them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;

// Runs the tool `name` of the build with `arguments`; its exit status.
int RunTool(const std::string& name, const std::string& arguments) {
  const std::string command =
      std::string(RAVINELO_BUILD_DIR) + "/tools/" + name + " " + arguments;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kSource = std::string(RAVINELO_SOURCE_DIR) + "/";

TEST(ShippedPictureTest, DataFilesAreWhatTheTitleGeneratorDraws) {
  ScratchDir dir;
  ASSERT_EQ(RunTool("ravinelo-draw-title", "drawn.pal drawn.kuv"), 0);
  EXPECT_TRUE(ReadBytes("drawn.pal") ==
              ReadBytes(kSource + "data/ravinelo.pal"))
      << "data/ravinelo.pal is not what ravinelo-draw-title draws";
  EXPECT_TRUE(ReadBytes("drawn.kuv") ==
              ReadBytes(kSource + "data/ravinelo.kuv"))
      << "data/ravinelo.kuv is not what ravinelo-draw-title draws";
}

// Compared as the palette and the pixels the PNG holds, so that another
// version of the compression library, which may pack the same picture in
// other bytes, changes nothing.
TEST(ShippedPictureTest, DocumentationImageIsTheConvertersPictureOfTheData) {
  ScratchDir dir;
  ASSERT_EQ(
      RunTool("ravinelo-picture",
              "from-png " + kSource + "docs/title.png shown.pal shown.kuv"),
      0);
  EXPECT_TRUE(ReadBytes("shown.pal") ==
              ReadBytes(kSource + "data/ravinelo.pal"))
      << "docs/title.png does not show the palette of data/ravinelo.pal";
  EXPECT_TRUE(ReadBytes("shown.kuv") ==
              ReadBytes(kSource + "data/ravinelo.kuv"))
      << "docs/title.png does not show the pixels of data/ravinelo.kuv";
}

}  // namespace
}  // namespace ravinelo

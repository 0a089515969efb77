// The table file of an import: read whole up to its limit, and each
// failure named with the file.
#include "app/table_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

TEST(ReadTableFileTest, BoundedAndNamed) {
  ScratchDir dir;
  std::string text, error;
  WriteBytes("limit.csv", std::string(kTableByteLimit, 'x'));
  EXPECT_TRUE(ReadTableFile("limit.csv", text, error)) << error;
  EXPECT_EQ(text.size(), kTableByteLimit);
  WriteBytes("over.csv", std::string(kTableByteLimit + 1, 'x'));
  EXPECT_FALSE(ReadTableFile("over.csv", text, error));
  EXPECT_EQ(error, "over.csv: larger than 1024 KiB: not a table of names");
  EXPECT_FALSE(ReadTableFile(".", text, error));
  EXPECT_EQ(error, ".: Is a directory");
  EXPECT_FALSE(ReadTableFile("missing.csv", text, error));
  EXPECT_EQ(error, "missing.csv: No such file or directory");
}
}  // namespace
}  // namespace ravinelo

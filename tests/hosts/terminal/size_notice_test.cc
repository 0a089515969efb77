// The size notice at sizes down to one smaller than the notice itself.
#include "hosts/terminal/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravinelo {
namespace {

TEST(SizeNoticeTest, WrapsBetweenWordsOrShortens) {
  using Rows = std::vector<std::string>;
  const struct {
    int columns;
    int rows;
    Rows expected;
  } kCases[] = {
      {79, 25, Rows{"Please make the terminal 80 x 25 (now 79 x 25)"}},
      {20, 5, Rows{"Please make the", "terminal 80 x 25", "(now 20 x 5)"}},
      {16, 3, Rows{"Please make the", "terminal 80 x 25", "(now 16 x 3)"}},
      {20, 2, Rows{"80x25?"}},  // three rows needed
      {7, 10, Rows{"80x25?"}},  // "terminal" is wider than the row
      {4, 1, Rows{"80x2"}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SizeNoticeRows(c.columns, c.rows), c.expected)
        << c.columns << " x " << c.rows;
  }
}

}  // namespace
}  // namespace ravinelo

/*
 * Checks that a text screen's change counts move for exactly the rows an operation alters, and
 * stay put when it alters no cell. ChangedRows reads the count of each row before and after the
 * operation and reports which differ; Rows builds the pattern to compare that with. The table
 * pairs operations with such patterns, and each case runs on a new screen, so no count carries
 * over.
 */
#include "pc/text_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace ravinelo {
namespace {

// The rows (from 1) whose change count an operation moves.
std::array<bool, kScreenRows> ChangedRows(
    TextScreen& screen, const std::function<void(TextScreen&)>& operation) {
  std::array<std::uint32_t, kScreenRows> before;
  for (int row = 1; row <= kScreenRows; ++row) {
    before[row - 1] = screen.changes(row);
  }
  operation(screen);
  std::array<bool, kScreenRows> changed;
  for (int row = 1; row <= kScreenRows; ++row) {
    // Only a difference matters, so an operation may move a row's count by more than one.
    changed[row - 1] = screen.changes(row) != before[row - 1];
  }
  return changed;
}

// Both ends are included. With last below first the loop does not run, so Rows(1, 0) means that no
// row changed.
std::array<bool, kScreenRows> Rows(int first, int last) {
  std::array<bool, kScreenRows> rows{};
  for (int row = first; row <= last; ++row) rows[row - 1] = true;
  return rows;
}

TEST(TextScreenTest, EachChangeMarksTheRowsItTouches) {
  const struct {
    const char* name;
    std::function<void(TextScreen&)> operation;
    std::array<bool, kScreenRows> rows;
  } cases[] = {
      {"a cell written",
       [](TextScreen& s) {
         s.Put(7, 80, Cell{'x', 7});
       },
       Rows(7, 7)},
      {"a cell written as it was", [](TextScreen& s) { s.Put(7, 80, Cell{}); },
       Rows(1, 0)},
      {"cleared", [](TextScreen& s) { s.Clear(); }, Rows(1, 25)},
      {"rows 3 to 9 scrolled", [](TextScreen& s) { s.ScrollUp(3, 9); },
       Rows(3, 9)},
      {"40 columns", [](TextScreen& s) { s.set_columns(40); }, Rows(1, 25)},
      {"the same width", [](TextScreen& s) { s.set_columns(80); }, Rows(1, 0)},
      {"the cursor moved", [](TextScreen& s) { s.SetCursor(2, 2); },
       Rows(1, 0)},
      {"read only",
       [](TextScreen& s) {
         const TextScreen& view = s;
         EXPECT_EQ(view.At(5, 5), Cell{});
       },
       Rows(1, 0)},
  };
  for (const auto& c : cases) {
    TextScreen screen;
    EXPECT_EQ(ChangedRows(screen, c.operation), c.rows) << c.name;
  }
}

}  // namespace
}  // namespace ravinelo

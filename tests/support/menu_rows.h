// The main menu as a person sees it, for the tests of every host.
#ifndef RAVINELO_TESTS_SUPPORT_MENU_ROWS_H_
#define RAVINELO_TESTS_SUPPORT_MENU_ROWS_H_

#include <string>
#include <vector>

namespace ravinelo::testing {

// Row 4 of the menu with alternative 1, 2 or 3 current:
// "1. Vaihtoehto: 1 = Junttila" and so on.
std::string AlternativeRow(int alternative);

// The 25 rows of the menu as drawn, with `alternative` current: the menu in
// rows 1 to 23, "?" in row 24 where the reply is typed, row 25 empty.
std::vector<std::string> MenuRows(int alternative = 1);

}  // namespace ravinelo::testing

#endif  // RAVINELO_TESTS_SUPPORT_MENU_ROWS_H_

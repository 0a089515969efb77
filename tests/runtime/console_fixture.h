// A text console on an emulated PC with a scripted host, for the console
// tests.
#ifndef RAVINELO_TESTS_RUNTIME_CONSOLE_FIXTURE_H_
#define RAVINELO_TESTS_RUNTIME_CONSOLE_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>

#include "pc/pc.h"
#include "runtime/text_console.h"
#include "tests/support/scripted_host.h"

namespace ravinelo {

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() { console.ClearScreen(); }

  // The row as the screen shows it, trailing blanks removed, in UTF-8.
  std::string Row(int row) const { return ScriptedHost::Capture(pc).Row(row); }
  int CursorRow() const { return pc.screen.cursor_row(); }
  int CursorColumn() const { return pc.screen.cursor_column(); }
  // Fills rows 1 to 25 with their own numbers, so moves can be seen.
  void NumberRows() {
    for (int row = 1; row <= kScreenRows; ++row) {
      const std::string label = "row " + std::to_string(row);
      for (std::size_t k = 0; k < label.size(); ++k) {
        pc.screen.Put(row, static_cast<int>(k) + 1,
                      Cell{static_cast<std::uint8_t>(label[k])});
      }
    }
  }

  Pc pc;
  ScriptedHost host;
  TextConsole console{pc, host};
};

}  // namespace ravinelo

#endif  // RAVINELO_TESTS_RUNTIME_CONSOLE_FIXTURE_H_

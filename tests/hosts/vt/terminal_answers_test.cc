// The reading of the terminal's answers, on the answers that real terminals
// gave to the queries (captured under Xvfb; the Linux console's from its
// documented device attributes).
#include "hosts/vt/terminal_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravinelo {
namespace {

struct AnswerCase {
  const char* terminal;
  std::string bytes;
  bool answered, sixel, kitty, direct_colour;
  int sixel_registers;
  int cursor_style = -1;
};

TEST(TerminalAnswersTest, RealTerminals) {
  const AnswerCase cases[] = {
      {"xterm",
       "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?1;3S\x1bP1$r2 q\x1b\\"
       "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
       true, false, false, true, 0, 2},
      {"xterm -ti vt340",
       "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?1;0;1024S"
       "\x1b[?63;1;2;4;6;9;15;16;22;28c",
       true, true, false, true, 1024},
      {"mlterm",
       "\x1bP0+r\x1b\\\x1bP0+r\x1b\\\x1bP1$r0;48;5;16m\x1b\\"
       "\x1b[?1;0;1024S\x1bP1$r2 q\x1b\\\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
       true, true, false, false, 1024, 2},
      {"kitty",
       "\x1b_Gi=31;OK\x1b\\\x1bP0+r524742\x1b\\\x1bP0+r5463\x1b\\"
       "\x1bP1$r48:2:1:2:3m\x1b\\\x1bP1$r1 q\x1b\\\x1b[?62;c",
       true, false, true, true, 0, 1},
      {"xfce4-terminal (VTE)",
       "\x1bP0$r\x1b\\\x1b[?1;1S\x1bP1$r0 q\x1b\\\x1b[?65;1;9c", true, false,
       false, false, 0, 0},
      {"st", "\x1b[?6c", true, false, false, false, 0},
      {"urxvt", "\x1b[?1;2c", true, false, false, false, 0},
      {"a cursor style without its number", "\x1bP1$r q\x1b\\\x1b[?6c", true,
       false, false, false, 0},
      {"tmux", "\x1b[?1;2c", true, false, false, false, 0},
      {"screen", "\x1b[?1;2c", true, false, false, false, 0},
      {"Linux console", "\x1b[?6c", true, false, false, false, 0},
      {"a terminal that knows RGB", "\x1bP1+r524742=382F382F38\x1b\\\x1b[?62c",
       true, false, false, true, 0},
      {"no answer", "", false, false, false, false, 0},
  };
  for (const AnswerCase& c : cases) {
    const AnswerScan scan = ScanTerminalAnswers(c.bytes);
    EXPECT_EQ(scan.answers.answered, c.answered) << c.terminal;
    EXPECT_EQ(scan.answers.sixel, c.sixel) << c.terminal;
    EXPECT_EQ(scan.answers.kitty, c.kitty) << c.terminal;
    EXPECT_EQ(scan.answers.direct_colour, c.direct_colour) << c.terminal;
    EXPECT_EQ(scan.answers.sixel_registers, c.sixel_registers) << c.terminal;
    EXPECT_EQ(scan.answers.cursor_style, c.cursor_style) << c.terminal;
    EXPECT_EQ(scan.keys, "") << c.terminal;
  }
}

TEST(TerminalAnswersTest, QueriesForEachKindOfTerminal) {
  const std::string terminal = TerminalQueries(QueryTarget::kTerminal, false);
  const std::string kitty = TerminalQueries(QueryTarget::kKitty, false);
  const std::string multiplexer =
      TerminalQueries(QueryTarget::kMultiplexer, false);
  const std::string console = TerminalQueries(QueryTarget::kLinuxConsole, true);
  const std::string windows =
      TerminalQueries(QueryTarget::kWindowsConsole, true);
  // The device attributes come last: their answer ends the exchange.
  for (const std::string* queries :
       {&terminal, &kitty, &multiplexer, &console}) {
    EXPECT_TRUE(queries->ends_with("\x1b[c"));
  }
  EXPECT_NE(terminal.find("\x1b_G"), std::string::npos);
  // tmux and screen would take the kitty query for a title.
  EXPECT_EQ(multiplexer.find("\x1b_"), std::string::npos);
  EXPECT_NE(multiplexer.find("\x1b[?1;1;0S"), std::string::npos);
  // kitty is not asked what it logs as faults.
  EXPECT_NE(kitty.find("\x1b_G"), std::string::npos);
  EXPECT_EQ(kitty.find("\x1bP+q"), std::string::npos);
  EXPECT_EQ(kitty.find("\x1b[?1;1;0S"), std::string::npos);
  // The cursor style, asked so that it can be given back.
  EXPECT_NE(terminal.find("\x1bP$q q\x1b\\"), std::string::npos);
  EXPECT_EQ(console, "\x1b[c");
  // The Windows console is asked what decides the picture in sixel alone.
  EXPECT_EQ(windows, "\x1b[?1;1;0S\x1b[16t\x1b[14t\x1b[c");
  // The direct-colour test leaves the attributes reset.
  EXPECT_TRUE(terminal.substr(terminal.find("48:2::1:2:3m")).find("\x1b[m") !=
              std::string::npos);
  // The cell size is asked only when wanted, before the device attributes.
  EXPECT_EQ(terminal.find("\x1b[16t"), std::string::npos);
  const std::string sized = TerminalQueries(QueryTarget::kTerminal, true);
  EXPECT_TRUE(sized.ends_with("\x1b[16t\x1b[14t\x1b[c"));
}

// The pixel sizes as VTE, xterm and kitty answer them, with keys typed
// around them; malformed ones are no answers.
TEST(TerminalAnswersTest, CellAndTextAreaSizes) {
  const struct {
    const char* what;
    std::string bytes;
    int cell_width, cell_height, area_width, area_height;
    std::string keys;
  } cases[] = {
      {"xterm", "\x1b[6;17;9t\x1b[4;425;720t", 9, 17, 720, 425, ""},
      {"VTE (no cell size)", "x\x1b[4;600;800ty", 0, 0, 800, 600, "xy"},
      {"a cell size alone", "\x1b[6;25;10t\x1b[?62c", 10, 25, 0, 0, ""},
      {"a window position", "\x1b[3;10;20t", 0, 0, 0, 0, "\x1b[3;10;20t"},
      {"a zero size", "\x1b[6;0;9t", 0, 0, 0, 0, "\x1b[6;0;9t"},
      {"too few numbers", "\x1b[6;17t", 0, 0, 0, 0, "\x1b[6;17t"},
      {"an arrow key", "\x1b[A", 0, 0, 0, 0, "\x1b[A"},
  };
  for (const auto& c : cases) {
    const AnswerScan scan = ScanTerminalAnswers(c.bytes);
    EXPECT_EQ(scan.answers.cell_width, c.cell_width) << c.what;
    EXPECT_EQ(scan.answers.cell_height, c.cell_height) << c.what;
    EXPECT_EQ(scan.answers.area_width, c.area_width) << c.what;
    EXPECT_EQ(scan.answers.area_height, c.area_height) << c.what;
    EXPECT_EQ(scan.keys, c.keys) << c.what;
  }
}

}  // namespace
}  // namespace ravinelo

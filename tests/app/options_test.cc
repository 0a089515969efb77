// getopt_long's findings and faults as values: abbreviations, ambiguity,
// arguments, operands in any place and "--".
#include "app/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ravinelo {
namespace {

// Two long options that share their start, one with an argument.
constexpr option kOptions[] = {
    {"window", no_argument, nullptr, 256},
    {"wide", required_argument, nullptr, 257},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// One row of the table: the arguments to parse and what must come back. Rows that expect an error
// leave options and operands empty, since the test doesn't compare them.
struct Case {
  std::string name;
  // Holds only what follows the program's name; the first element is already a real argument.
  std::vector<const char*> arguments;
  // Each option's value from kOptions with its argument, or "" where it has none: "--wide=3" gives
  // {257, "3"}.
  std::vector<std::pair<int, std::string>> options;
  std::vector<std::string> operands;
  // Empty when the parse must succeed; otherwise the whole message, compared word for word.
  std::string error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Case's namespace; a
// failure then shows the row's name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class OptionsTest : public ::testing::TestWithParam<Case> {};

TEST_P(OptionsTest, Parses) {
  const Case& c = GetParam();
  // "h" makes -h a short option without an argument, so in "-hz" the fault lies with 'z'.
  const ParsedOptions parsed = ParseOptions(c.arguments, "h", kOptions);
  EXPECT_EQ(parsed.error, c.error);
  if (!c.error.empty()) return;
  EXPECT_EQ(parsed.options, c.options);
  EXPECT_EQ(parsed.operands, c.operands);
}

// The rows' names become test names, so each must be unique and hold only letters, digits or
// underscores. "--win" and "--wid" each fit one long option, while "--wi" fits two.
INSTANTIATE_TEST_SUITE_P(
    Arguments, OptionsTest,
    ::testing::Values(
        Case{"ExactNames",
             {"--window", "--wide=3", "a"},
             {{256, ""}, {257, "3"}},
             {"a"},
             ""},
        Case{"UnambiguousAbbreviations",
             {"--win", "--wid", "4"},
             {{256, ""}, {257, "4"}},
             {},
             ""},
        Case{"OperandsAnywhere", {"a", "-h", "b"}, {{'h', ""}}, {"a", "b"}, ""},
        Case{"DashDash", {"--", "--window", "-h"}, {}, {"--window", "-h"}, ""},
        Case{"Ambiguous",
             {"--wi"},
             {},
             {},
             "option '--wi' is ambiguous; possibilities: '--window' '--wide'"},
        Case{"AmbiguousWithAnArgument",
             {"--w=1"},
             {},
             {},
             "option '--w=1' is ambiguous; possibilities: '--window' "
             "'--wide'"},
        Case{"MissingArgument",
             {"--wide"},
             {},
             {},
             "option '--wide' requires an argument"},
        Case{"UnwantedArgument",
             {"--window=yes"},
             {},
             {},
             "option '--window' doesn't allow an argument"},
        Case{"ShortOptionGivenAnArgument",
             {"--help=x"},
             {},
             {},
             "option '--help' doesn't allow an argument"},
        Case{"Unknown", {"--frob=1"}, {}, {}, "unrecognized option '--frob=1'"},
        Case{"UnknownShort", {"-hz"}, {}, {}, "invalid option -- 'z'"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ravinelo

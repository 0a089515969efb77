// The command line of the table of names: --export with --format, --import
// with --dry-run, and the combinations that make no sense.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace ravinelo {
namespace {

using Action = CommandLine::Action;

// The fields after action default to what a parse gives when the option is absent, so a row stops
// at its last field that differs. Values go in by position: to reach import_file and dry_run,
// ImportStandardInputDryRun has to spell out the directory "" and kCsv first.
struct Case {
  // Becomes the last part of the test's name, so it has to be unique in the suite and made of
  // letters, digits and underscores.
  std::string name;
  // Without the program's name. The pointers lead to string literals, which outlive the stored
  // parameters.
  std::vector<const char*> arguments;
  Action action;
  std::string directory = {};
  TableFormat format = TableFormat::kCsv;
  std::string import_file = {};
  bool dry_run = false;
};

class ExchangeCommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(ExchangeCommandLineTest, Parses) {
  const Case& c = GetParam();
  const CommandLine line = ParseCommandLine(c.arguments);
  // The parser's fault is printed on a mismatch, which tells why a row that should pass was
  // refused.
  EXPECT_EQ(line.action, c.action) << line.error;
  // A fault text and kUsageError have to come together or not at all. The wording is not compared
  // here.
  EXPECT_EQ(line.error.empty(), c.action != Action::kUsageError);
  // What a refused line leaves in the other fields is not fixed by this test. Help does go on:
  // HelpWinsOverExport also expects an empty directory, kCsv, no import file and no dry run.
  if (c.action == Action::kUsageError) return;
  EXPECT_EQ(line.directory, c.directory);
  // Compared for imports as well, where it has to stay kCsv, since --format with --import is
  // refused.
  EXPECT_EQ(line.format, c.format);
  EXPECT_EQ(line.import_file, c.import_file);
  EXPECT_EQ(line.dry_run, c.dry_run);
}

// The rows come in two groups: lines that parse, then lines that are refused. The function at the
// end names each test after its row, so a failure shows as, say, ExportTsv and not as an index.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ExchangeCommandLineTest,
    ::testing::Values(
        Case{"Export", {"--export"}, Action::kExport},
        // A folder may be called export: the command stays an option.
        Case{"FolderNamedExport", {"export"}, Action::kRun, "export"},
        Case{
            "ExportOfAFolder", {"--export", "races"}, Action::kExport, "races"},
        Case{"ExportTsv",
             {"races", "--export", "--format=tsv"},
             Action::kExport,
             "races",
             TableFormat::kTsv},
        Case{"FormatSeparateValue",
             {"--format", "tsv", "--export"},
             Action::kExport,
             "",
             TableFormat::kTsv},
        Case{"FormatCsv", {"--export", "--format=csv"}, Action::kExport},
        Case{"Import",
             {"--import=names.csv", "races"},
             Action::kImport,
             "races",
             TableFormat::kCsv,
             "names.csv"},
        Case{"ImportSeparateValue",
             {"--import", "names.csv"},
             Action::kImport,
             "",
             TableFormat::kCsv,
             "names.csv"},
        Case{"ImportStandardInputDryRun",
             {"--dry-run", "--import=-"},
             Action::kImport,
             "",
             TableFormat::kCsv,
             "-",
             true},
        Case{"ImportOfTheUserFolder",
             {"--import=x", "--user-folder"},
             Action::kImport,
             "",
             TableFormat::kCsv,
             "x"},
        Case{"HelpWinsOverExport", {"--export", "--help"}, Action::kHelp},
        Case{"ImportWithoutFile", {"--import"}, Action::kUsageError},
        Case{"ImportEmptyFile", {"--import="}, Action::kUsageError},
        Case{
            "UnknownFormat", {"--export", "--format=xls"}, Action::kUsageError},
        Case{"FormatWithoutValue",
             {"--export", "--format"},
             Action::kUsageError},
        Case{
            "ExportAndImport", {"--export", "--import=x"}, Action::kUsageError},
        Case{"ExportInAWindow", {"--export", "--window"}, Action::kUsageError},
        Case{"ImportWithAPicture",
             {"--import=x", "--picture=none"},
             Action::kUsageError},
        Case{"DryRunWithoutImport", {"--dry-run"}, Action::kUsageError},
        Case{"DryRunOfExport", {"--export", "--dry-run"}, Action::kUsageError},
        Case{"FormatOfImport",
             {"--import=x", "--format=tsv"},
             Action::kUsageError},
        Case{"FormatAlone", {"--format=tsv"}, Action::kUsageError},
        Case{"ExportOfTwoFolders", {"--export", "a", "b"}, Action::kUsageError},
        Case{"ImportNameRunOn", {"--importx"}, Action::kUsageError}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ravinelo

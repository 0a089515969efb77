// The names through real spreadsheets and back, run headless: LibreOffice
// Calc (soffice --convert-to, and its scripting interface for edits) and
// Gnumeric (ssconvert), in English and Finnish. A table saved from columns of
// the Standard format is refused name by name with the hint; one saved with
// the name column as Text changes nothing; two names changed in the
// spreadsheet arrive as exactly those two changes, the same bytes whether
// the spreadsheet saved UTF-8, Windows-1252 or UTF-16. Each run has its own
// home, office profile and locales, and a time limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/name_records.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFiles[] = {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"};

// Names a spreadsheet reads as values, in slots 0 to 8 of alternative 1.
struct ValueName {
  const char* name;
  const char* kind;  // as the fault names it
};
constexpr ValueName kValueNames[] = {
    {"007", "number"},    {"00123", "number"}, {"+358", "number"},
    {"1e5", "number"},    {"3/4", "date"},     {"12:30", "time"},
    {"5%", "percentage"}, {"Jan 5", "date"},   {"0.50", "number"},
};

// The names of the three files: alternative 1 begins with the value names
// when `values`; every other name is a word with letters that both code
// page 437 and Windows-1252 have.
std::vector<std::vector<std::string>> FixtureNames(bool values) {
  const char* stems[] = {"Hevonen ", "S\x84lli ", "Ori \x94 "};
  std::vector<std::vector<std::string>> names(3);
  for (int a = 0; a < 3; ++a) {
    for (int slot = 0; slot < 40; ++slot) {
      names[a].push_back(stems[a] + std::to_string(slot));
    }
  }
  if (values) {
    for (std::size_t k = 0; k < std::size(kValueNames); ++k) {
      names[0][k] = kValueNames[k].name;
    }
  }
  return names;
}

bool Installed(const std::string& program) {
  return RunCommand({"sh", "-c", "command -v " + program}).status == 0;
}

class SpreadsheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"soffice", "ssconvert", "localedef"}) {
      if (!Installed(program)) GTEST_SKIP() << program << " is not installed";
    }
    if (RunCommand({"/usr/bin/python3", "-c", "import uno"}).status != 0) {
      GTEST_SKIP() << "python3-uno is not installed";
    }
    fs::create_directory(root() / "work");
    fs::create_directory(root() / "home");
  }

  fs::path root() const { return scratch_.path(); }

  void WriteNameFiles(bool values) {
    names_ = FixtureNames(values);
    for (int a = 0; a < 3; ++a) {
      WriteBytes(root() / "work" / kFiles[a], OneLineRecord(names_[a]));
    }
    before_ = Contents();
  }

  std::vector<std::string> Contents() const {
    std::vector<std::string> contents;
    for (const char* file : kFiles) {
      contents.push_back(ReadBytes(root() / "work" / file));
    }
    return contents;
  }

  // Runs `script` in the scratch folder with a home of its own and,
  // given a `locale`, that locale (made here); "$R" is the program. The
  // spreadsheets get two minutes.
  CommandResult Run(const std::string& script, const std::string& locale = "",
                    std::string* err = nullptr) {
    std::vector<std::string> argv = {"env", "-i", "PATH=/usr/bin:/bin",
                                     "HOME=" + (root() / "home").string(),
                                     "R=" + RavineloBinary()};
    if (!locale.empty()) {
      const fs::path locales = root() / "locales";
      fs::create_directories(locales);
      const std::string source = locale.substr(0, locale.find('.'));
      if (!fs::exists(locales / locale)) {
        const CommandResult made =
            RunCommand({"localedef", "-i", source, "-f", "UTF-8",
                        (locales / locale).string()});
        EXPECT_TRUE(fs::exists(locales / locale)) << made.output;
      }
      argv.push_back("LOCPATH=" + locales.string());
      argv.push_back("LC_ALL=" + locale);
    }
    const fs::path err_file = root() / ".err";
    argv.insert(argv.end(),
                {"sh", "-c",
                 "cd '" + root().string() + "' && { " + script + " ; } 2>'" +
                     err_file.string() + "' </dev/null"});
    CommandResult result = RunCommand(argv);
    if (err != nullptr) *err = ReadBytes(err_file);
    return result;
  }

  // The export of the fixture as names.csv.
  void Export() {
    const CommandResult exported = Run("\"$R\" --export work > names.csv");
    ASSERT_EQ(exported.status, 0) << exported.output;
  }

  // Imports sheet.csv: its exit status, standard error in `err`.
  int Import(std::string& err, const std::string& options = "") {
    return Run("\"$R\" --import=sheet.csv " + options + " work", "", &err)
        .status;
  }

  // Calc opens names.csv with the CSV filter options `in` and saves it as
  // sheet.csv with `out`.
  CommandResult CalcConvert(const std::string& in, const std::string& out) {
    return Run("timeout 120 soffice -env:UserInstallation=file://" +
               (root() / "profile").string() +
               " --headless --norestore --infilter='CSV:" + in +
               "' --convert-to 'csv:Text - txt - csv (StarCalc):" + out +
               "' --outdir calc names.csv >/dev/null && mv calc/names.csv "
               "sheet.csv");
  }

  ScratchDir scratch_;
  std::vector<std::vector<std::string>> names_;
  std::vector<std::string> before_;
};

// The faults of an import of what a spreadsheet made of the value names:
// one a converted name, on its own line, with the kind of value and the
// hint; nothing written.
void ExpectRefusedNameByName(const std::string& err,
                             const std::vector<int>& converted) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < err.size();) {
    const std::size_t end = err.find('\n', at);
    lines.push_back(err.substr(at, end - at));
    at = end == std::string::npos ? err.size() : end + 1;
  }
  ASSERT_EQ(lines.size(), converted.size()) << err;
  for (std::size_t i = 0; i < converted.size(); ++i) {
    const ValueName& value = kValueNames[converted[i]];
    const std::string start = "sheet.csv:" + std::to_string(converted[i] + 2) +
                              ": '" + value.name + "' became '";
    const std::string end = "', as a spreadsheet does with a " +
                            std::string(value.kind) +
                            ": set the column to Text";
    EXPECT_TRUE(lines[i].starts_with(start) && lines[i].ends_with(end) &&
                lines[i].size() > start.size() + end.size())
        << lines[i] << "\nwanted " << start << "..." << end;
  }
}

TEST_F(SpreadsheetTest, StandardColumnsAreRefusedNameByName) {
  struct Case {
    const char* name;
    // Calc's CSV options to open and to save; none for Gnumeric.
    std::string in;
    std::string out;
    const char* locale;          // Gnumeric's
    std::vector<int> converted;  // of kValueNames
  };
  const Case cases[] = {
      // Calc in English reads all of them as values.
      {"Calc, English",
       "44,34,76,1,,1033",
       "44,34,76,1,,1033",
       "",
       {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      // In Finnish (decimal comma, day.month.) the fraction, the English
      // date and the decimal point stay text; it saves with semicolons.
      {"Calc, Finnish",
       "44,34,76,1,,1035",
       "59,34,76,1,,1035",
       "",
       {0, 1, 2, 3, 5, 6}},
      // Gnumeric too, but in Finnish it takes the fraction as a date.
      {"Gnumeric, English", "", "", "en_US.UTF-8", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"Gnumeric, Finnish", "", "", "fi_FI.UTF-8", {0, 1, 2, 3, 4, 5, 6}},
  };
  WriteNameFiles(true);
  Export();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(root() / "sheet.csv");
    const CommandResult converted =
        c.in.empty()
            ? Run("timeout 120 ssconvert names.csv sheet.csv", c.locale)
            : CalcConvert(c.in, c.out);
    ASSERT_EQ(converted.status, 0) << converted.output;
    std::string err;
    EXPECT_EQ(Import(err), 1);
    ExpectRefusedNameByName(err, c.converted);
    EXPECT_EQ(Contents(), before_);
    // Taken as they are when asked to.
    EXPECT_EQ(Import(err, "--dry-run --as-is"), 0) << err;
    EXPECT_EQ(err, "");
  }
}

TEST_F(SpreadsheetTest, NameColumnAsTextChangesNothing) {
  WriteNameFiles(true);
  Export();
  // Opened with the fifth column as Text (format 2), saved as it came: in
  // English with commas, in Finnish with semicolons.
  for (const auto& [in, out] : {std::pair<const char*, const char*>{
                                    "44,34,76,1,5/2,1033", "44,34,76,1,,1033"},
                                {"44,34,76,1,5/2,1035", "59,34,76,1,,1035"}}) {
    SCOPED_TRACE(in);
    const CommandResult converted = CalcConvert(in, out);
    ASSERT_EQ(converted.status, 0) << converted.output;
    std::string err;
    EXPECT_EQ(Import(err), 0) << err;
    EXPECT_EQ(err, "no name changed: nothing written\n");
    EXPECT_EQ(Contents(), before_);
  }
}

TEST_F(SpreadsheetTest, SpreadsheetExportOpensWithEveryName) {
  // UTF-16 with tabs, named .txt: Gnumeric finds the encoding and the
  // separator itself, in English and in Finnish; Calc takes them from its
  // filter options.
  WriteNameFiles(false);
  const CommandResult exported =
      Run("\"$R\" --export --format=spreadsheet work > names.txt");
  ASSERT_EQ(exported.status, 0) << exported.output;
  for (const char* locale : {"en_US.UTF-8", "fi_FI.UTF-8"}) {
    SCOPED_TRACE(locale);
    const CommandResult converted =
        Run("timeout 120 ssconvert names.txt sheet.csv", locale);
    ASSERT_EQ(converted.status, 0) << converted.output;
    std::string err;
    EXPECT_EQ(Import(err), 0) << err;
    EXPECT_EQ(err, "no name changed: nothing written\n");
    EXPECT_EQ(Contents(), before_);
  }
  const CommandResult converted =
      Run("timeout 120 soffice -env:UserInstallation=file://" +
          (root() / "profile").string() +
          " --headless --norestore --infilter='Text - txt - csv "
          "(StarCalc):9,34,65535,1,5/2,1035' "
          "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,1035' "
          "--outdir calc names.txt >/dev/null && mv calc/names.csv sheet.csv");
  ASSERT_EQ(converted.status, 0) << converted.output;
  std::string err;
  EXPECT_EQ(Import(err), 0) << err;
  EXPECT_EQ(err, "no name changed: nothing written\n");
}

// Alternative 1's horse 2 of race 1 and alternative 2's horse 4 of race 1,
// the name column's rows 3 and 45, renamed in the spreadsheet.
std::vector<std::string> Renamed(std::vector<std::vector<std::string>> names) {
  names[0][1] = "Uusi nimi";
  names[1][3] = "T\x84hti \x9F";  // Tähti ƒ
  return {OneLineRecord(names[0]), OneLineRecord(names[1]),
          OneLineRecord(names[2])};
}

constexpr const char* kTwoChanged =
    "HORSES1.DAT: 1 name changed\nHORSES2.DAT: 1 name changed\n";
constexpr const char* kReadAsWindows1252 =
    "ravinelo: sheet.csv is not UTF-8: read as Windows-1252\n";

TEST_F(SpreadsheetTest, TwoNamesChangedByCalcArriveAsThoseTwoInEachEncoding) {
  struct Case {
    const char* out;  // Calc's options for the saved table
    std::string note;
  };
  const Case cases[] = {
      {"44,34,76,1,,1033", ""},                 // UTF-8
      {"59,34,1,1,,1035", kReadAsWindows1252},  // Windows-1252
      {"9,34,65535,1,,1033", ""},               // UTF-16, tabs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    WriteNameFiles(true);
    Export();
    const CommandResult edited =
        Run(std::string("timeout 120 /usr/bin/python3 '") +
            RAVINELO_SOURCE_DIR "/tests/e2e/spreadsheets/calc_edit.py' '" +
            (root() / "profile").string() +
            "' names.csv sheet.csv 44,34,76,1,5/2,1033 " + c.out +
            " 'E3=Uusi nimi' 'E45=Tähti ƒ'");
    ASSERT_EQ(edited.status, 0) << edited.output;
    std::string err;
    EXPECT_EQ(Import(err), 0) << err;
    EXPECT_EQ(err, c.note + kTwoChanged);
    EXPECT_EQ(Contents(), Renamed(names_));
  }
}

TEST_F(SpreadsheetTest, TwoNamesSetByGnumericArriveAsThoseTwoInEachEncoding) {
  struct Case {
    const char* locale;
    std::string options;  // of ssconvert's configurable text export
    std::string note;
  };
  const Case cases[] = {
      {"en_US.UTF-8", "", ""},
      {"fi_FI.UTF-8",
       "-T Gnumeric_stf:stf_assistant -O 'charset=windows-1252 separator=;'",
       kReadAsWindows1252},
      {"en_US.UTF-8", "-T Gnumeric_stf:stf_assistant -O 'charset=UTF-16'", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    WriteNameFiles(false);
    Export();
    const CommandResult edited =
        Run("timeout 120 ssconvert " + c.options +
                " --set 'E3=Uusi nimi' --set 'E45=Tähti ƒ' names.csv sheet.csv",
            c.locale);
    ASSERT_EQ(edited.status, 0) << edited.output;
    std::string err;
    EXPECT_EQ(Import(err), 0) << err;
    EXPECT_EQ(err, c.note + kTwoChanged);
    EXPECT_EQ(Contents(), Renamed(names_));
  }
}

}  // namespace
}  // namespace ravinelo::testing

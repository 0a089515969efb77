// The table of names: its exact form, every byte through its glyph and back,
// tables as spreadsheets save them, each fault of a table with its line (and
// the files untouched), and imports against real name files: only the
// alternatives that change are saved, a dry run saves nothing, a file the
// editor would stop on stops them alike.
#include "app/name_exchange.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/name_records.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::OneLineRecord;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// The order is by alternative, so alternative n is kFiles[n - 1]. The names are relative, so a
// test makes its ScratchDir before it writes or reads them.
constexpr const char* kFiles[] = {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"};

// The number in a name is its slot, counted through the races: slot = (race - 1) * 8 + (horse -
// 1). "Yksi 8" is therefore race 2, horse 1, and "Kolme 39" is race 5, horse 8.
std::vector<std::string> Names(const std::string& stem) {
  std::vector<std::string> names;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    names.push_back(stem + " " + std::to_string(slot));
  }
  return names;
}

// Name files of 40 names "Yksi 0" .. "Yksi 39", "Kaksi ..", "Kolme ..",
// dated a day in 2001, so that a save shows in the modification time.
void WriteNameFiles() {
  // In the order of kFiles, since the loop pairs the two arrays by index.
  const char* stems[] = {"Yksi", "Kaksi", "Kolme"};
  for (int i = 0; i < 3; ++i) {
    WriteBytes(kFiles[i], OneLineRecord(Names(stems[i])));
    // The first entry is the access time, the second the modification time. FileState compares
    // whole seconds, so without a date far in the past a save made within the same second as this
    // setup would go unseen.
    const timespec times[2] = {{978'300'000, 0}, {978'300'000, 0}};
    ::utimensat(AT_FDCWD, kFiles[i], times, 0);
  }
}

// What a test compares to tell whether a file was written. The time is part of it, so a file saved
// again with the very same bytes counts as changed too.
struct FileState {
  std::string bytes;
  long modified = 0;
  bool operator==(const FileState&) const = default;
};

// A snapshot of the three files in the order of kFiles, so index 1 is HORSES2.DAT. Taken before
// and after an import, two snapshots are equal only if no file was rewritten.
std::vector<FileState> NameFiles() {
  std::vector<FileState> files;
  for (const char* file : kFiles) {
    // Zeroed first, so that a failed stat leaves a time of 0 and not a random one.
    struct stat st = {};
    ::stat(file, &st);
    files.push_back({ReadBytes(file), st.st_mtim.tv_sec});
  }
  return files;
}

// `times` counts copies, not bytes: 256 copies of "ä" are 512 bytes of UTF-8, which lets a test
// tell a limit in characters from one in bytes.
std::string Repeated(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Every byte a name can hold, 0x01 to 0xFF without the double quote and
// 0x1A, turned by `shift` so that each slot gets a name of its own.
std::string EveryByte(int shift) {
  // Starting at 1 leaves out NUL as well, so 255 - 2 = 253 bytes remain, which fits the limit of
  // 255 characters for a new name.
  std::string bytes;
  for (int byte = 1; byte <= 0xFF; ++byte) {
    if (byte != '"' && byte != 0x1A) bytes += static_cast<char>(byte);
  }
  // The modulo keeps the middle iterator inside the string for any shift that is not negative: 273
  // % 253 turns by 20. Two shifts give the same name only if they differ by a multiple of 253.
  std::rotate(bytes.begin(), bytes.begin() + shift % bytes.size(), bytes.end());
  return bytes;
}

// Sets the very first and the very last name, so both ends of the table are checked. The comma and
// the leading space make the CSV writer quote a field; the TSV form leaves the same names bare.
TEST(NameTableTextTest, HeaderAndRowsInBothFormats) {
  NameTable names;
  names.Replace(1, 0, "\x01 T\x84hti, \x7F");
  names.Replace(3, 39, " \xFF");
  const std::string csv = NameTableText(names, TableFormat::kCsv);
  // Cuts the text just before the second row, which leaves the header and the first row to
  // compare.
  EXPECT_EQ(csv.substr(0, csv.find("1,Junttila,1,2,")),
            "alternative,alternative name,race,horse,name\r\n"
            "1,Junttila,1,1,\"☺ Tähti, ⌂\"\r\n");
  // Byte 0xFF is the no-break space of code page 437, so it comes out as U+00A0.
  EXPECT_TRUE(csv.ends_with("\r\n3,Monaco,5,8,\" \u00A0\"\r\n"));
  const std::string tsv = NameTableText(names, TableFormat::kTsv);
  EXPECT_EQ(tsv.substr(0, tsv.find("1\tJunttila\t1\t2\t")),
            "alternative\talternative name\trace\thorse\tname\n"
            "1\tJunttila\t1\t1\t☺ Tähti, ⌂\n");
  // One header line and 3 * 40 rows. A name that broke its line would raise the count.
  EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 121);
  EXPECT_TRUE(tsv.ends_with("\n3\tMonaco\t5\t8\t \u00A0\n"));
}

// Takes 120 different names through writer and reader without any file, so a byte that changes on
// the way shows here apart from loading and saving.
TEST(NameTableTextTest, EveryByteReadsBackInBothFormats) {
  NameTable names;
  for (int alternative = 1; alternative <= kAlternatives; ++alternative) {
    for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
      // The shifts run from 1 * 40 + 0 = 40 to 3 * 40 + 39 = 159. All are below 253, so no two
      // slots share a name and a row that lands in the wrong slot is noticed.
      names.Replace(alternative, slot,
                    EveryByte(alternative * kNamesPerAlternative + slot));
    }
  }
  // Names that a careless reader would trim, split or drop.
  names.Replace(2, 5, "");
  names.Replace(2, 6, "  spaces around  ");
  // These are name bytes 0x09, 0x0D and 0x0A, which the table shows as their glyphs. They are
  // therefore no separators or line ends there, while a real tab or line break in a table's name
  // is refused.
  names.Replace(2, 7, "a,b\tc\r\nd");
  for (const TableFormat format : {TableFormat::kCsv, TableFormat::kTsv}) {
    const ParsedTable parsed = ParseNameTable(NameTableText(names, format));
    // The streamed message is evaluated only when the expectation fails, so problems[0] is not
    // touched while the list is empty. The other tests rely on this too.
    EXPECT_TRUE(parsed.problems.empty()) << parsed.problems[0].reason;
    ASSERT_EQ(parsed.rows.size(), 120u);
    for (const NameRow& row : parsed.rows) {
      EXPECT_EQ(row.name,
                names.Get(row.alternative, NameSlot(row.race, row.horse)))
          << "line " << row.line;
      EXPECT_EQ(row.line,
                2 + (row.alternative - 1) * 40 + NameSlot(row.race, row.horse));
    }
  }
}

// Columns are found by their header names, whatever their order or capitals, and the column with
// the alternative's name may be absent.
TEST(ParseNameTableTest, SpreadsheetCsv) {
  // A byte order mark, CR LF, the columns in another order without the
  // alternative's name, quoted numbers, commas and doubled nothing in
  // quoted names, rows in any order, a blank line at the end.
  const std::string table =
      "\xEF\xBB\xBF"
      "Name,Race,Horse,Alternative\r\n"
      "\"Salama, nopea\",2,3,1\r\n"
      "\"T\xC3\xA4hti\",\"5\",\"8\",\"3\"\r\n"
      "Kipin\xC3\xA4 \xE2\x99\xA5,1,1,2\r\n"
      "\r\n";
  const ParsedTable parsed = ParseNameTable(table);
  ASSERT_TRUE(parsed.problems.empty()) << parsed.problems[0].reason;
  ASSERT_EQ(parsed.rows.size(), 3u);
  EXPECT_EQ(parsed.rows[0].line, 2);
  EXPECT_EQ(parsed.rows[0].name, "Salama, nopea");
  // The fields stand as race 2, horse 3, alternative 1 in the row. A reader that went by position
  // would take 2 for the alternative.
  EXPECT_EQ(std::vector<int>({parsed.rows[0].alternative, parsed.rows[0].race,
                              parsed.rows[0].horse}),
            std::vector<int>({1, 2, 3}));
  // The rows hold names as code page 437 bytes, not as UTF-8: ä is 0x84, and the heart of the
  // third row is 0x03.
  EXPECT_EQ(parsed.rows[1].name, "T\x84hti");
  EXPECT_EQ(std::vector<int>({parsed.rows[1].alternative, parsed.rows[1].race,
                              parsed.rows[1].horse}),
            std::vector<int>({3, 5, 8}));
  EXPECT_EQ(parsed.rows[2].name, "Kipin\x84 \x03");
  EXPECT_EQ(parsed.rows[2].line, 4);
}

// The header is split at semicolons, so the rows are too: the comma in the name is plain text, and
// the semicolon in it is kept by the quotes.
TEST(ParseNameTableTest, SemicolonsOfAFinnishSpreadsheet) {
  const ParsedTable parsed = ParseNameTable(
      "\xEF\xBB\xBF"
      "alternative;alternative name;race;horse;name\r\n"
      "2;Vermo;1;4;\"Salama; nopea, kova\"\r\n");
  ASSERT_TRUE(parsed.problems.empty()) << parsed.problems[0].reason;
  ASSERT_EQ(parsed.rows.size(), 1u);
  EXPECT_EQ(parsed.rows[0].name, "Salama; nopea, kova");
  EXPECT_EQ(parsed.rows[0].horse, 4);
}

// A CR alone ends a line and counts as one. The last CSV row has no line end at all, and its
// closing quote is the last byte of the text, yet the row must not be lost.
TEST(ParseNameTableTest, OldMacLineEndsAndQuotedTsv) {
  const ParsedTable csv =
      ParseNameTable("alternative,race,horse,name\r1,1,1,Eka\r1,1,2,\"Toka\"");
  ASSERT_EQ(csv.rows.size(), 2u);
  EXPECT_EQ(csv.rows[1].name, "Toka");
  EXPECT_EQ(csv.rows[1].line, 3);
  const ParsedTable tsv =
      ParseNameTable("alternative\trace\thorse\tname\n1\t1\t1\t\"Eka, kai\"\n");
  ASSERT_EQ(tsv.rows.size(), 1u);
  EXPECT_EQ(tsv.rows[0].name, "Eka, kai");
}

TEST(ParseNameTableTest, SeparatorAtTheVeryEndIsAnEmptyLastField) {
  // The text ends right after the comma; what follows in memory is no part
  // of it.
  const std::string_view memory = "alternative,race,horse,name\n1,1,1,\"X\"";
  // Cuts off the three characters "X" with their quotes. They still lie in memory behind the view,
  // so a reader that looked one byte past the end would find an opening quote and give a name
  // instead of an empty field.
  const ParsedTable parsed =
      ParseNameTable(memory.substr(0, memory.size() - 3));
  EXPECT_TRUE(parsed.problems.empty()) << parsed.problems[0].reason;
  ASSERT_EQ(parsed.rows.size(), 1u);
  EXPECT_EQ(parsed.rows[0].name, "");
}

// One faulty table and the message expected for it. The name becomes part of the test's name, so
// it has to be unique and made of letters and digits.
struct BadTable {
  std::string name;
  std::string rows;  // after the header line and one good row
  int line;          // of the fault
  std::string reason;
  // Last and with a default, so that an entry leaves it out unless the fault is in the header
  // itself.
  std::string header = "alternative,alternative name,race,horse,name\n";
};

// Carries only the parameter type; the folder and files are set up in the test body, afresh for
// each entry.
class BadTableTest : public ::testing::TestWithParam<BadTable> {};

// Each fault alone, on line 4 or later: the header, a good row that changes
// a name, a blank line, then the faulty one.
TEST_P(BadTableTest, IsReportedWithItsLineAndNothingIsWritten) {
  const BadTable& c = GetParam();
  const std::string table = c.header + "1,Junttila,1,1,\"Uusi\"\n\n" + c.rows;
  ScratchDir dir;
  WriteNameFiles();
  const std::vector<FileState> before = NameFiles();
  // Not a dry run: the good row would change HORSES1.DAT if rows before a fault were saved. The
  // unchanged snapshot below shows that one fault holds back the whole table.
  const ExchangeOutcome outcome = ImportNames(table, "uudet.csv", false);
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.err,
            "uudet.csv:" + std::to_string(c.line) + ": " + c.reason + "\n");
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(NameFiles(), before);
  // Also catches a temporary or kept file left beside the three.
  EXPECT_EQ(dir.Entries(),
            (std::set<std::string>{kFiles[0], kFiles[1], kFiles[2]}));
}

// Some entries hang on detail. Nul gives its length, 19, because a plain literal would end at the
// NUL. TooManyFields ends in a comma, which opens a sixth, empty field. Duplicate writes "
// Junttila " and "01", which must count as the same horse as the row before. LineBreakInAName and
// QuoteNeverClosed are reported on the line where the field's row begins, though the quoted text
// runs on to the next. TooLongInGlyphs has 512 bytes but is counted as 256 characters. The lambda
// at the end names each test after its entry.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadTableTest,
    ::testing::Values(
        BadTable{"AlternativeZero", "0,Junttila,1,2,x\n", 4,
                 "unknown alternative '0' (1 to 3)"},
        BadTable{"AlternativeFour", "4,,1,2,x\n", 4,
                 "unknown alternative '4' (1 to 3)"},
        BadTable{"AlternativeByName", "Vermo,Vermo,1,2,x\n", 4,
                 "unknown alternative 'Vermo' (1 to 3)"},
        BadTable{"AlternativeNameOfAnother", "2,Monaco,1,2,x\n", 4,
                 "alternative 2 is Vermo, not 'Monaco'"},
        BadTable{"RaceSix", "1,Junttila,6,2,x\n", 4,
                 "unknown race '6' (1 to 5)"},
        BadTable{"RaceEmpty", "1,Junttila,,2,x\n", 4,
                 "unknown race '' (1 to 5)"},
        BadTable{"HorseNine", "1,Junttila,1,9,x\n", 4,
                 "unknown horse '9' (1 to 8)"},
        BadTable{"HorseNegative", "1,Junttila,1,-1,x\n", 4,
                 "unknown horse '-1' (1 to 8)"},
        BadTable{"DoubleQuote", "1,Junttila,1,2,\"Iso \"\"Ville\"\"\"\n", 4,
                 "a name cannot hold a double quote"},
        BadTable{"DoubleQuoteUnquoted", "1,Junttila,1,2,Iso\"Ville\n", 4,
                 "a name cannot hold a double quote"},
        BadTable{"EndOfFileGlyph", "1,Junttila,1,2,Nuoli \xE2\x86\x92\n", 4,
                 "a name cannot hold \xE2\x86\x92 (byte 0x1A, the end of a "
                 "name file)"},
        BadTable{"Nul", std::string("1,Junttila,1,2,a\0b\n", 19), 4,
                 "a name cannot hold a NUL character"},
        BadTable{"NotInCodePage", "1,Junttila,1,2,Euro \xE2\x82\xAC\n", 4,
                 "character U+20AC is not in code page 437"},
        BadTable{"Tab", "1,Junttila,1,2,a\tb\n", 4,
                 "character U+0009 is not in code page 437"},
        BadTable{"LineBreakInAName", "1,Junttila,1,2,\"Kaksi\r\nrivi\"\n", 4,
                 "a name cannot hold a line break"},
        BadTable{"Duplicate", "1,Junttila,1,2,a\n1, Junttila ,01,2,b\n", 5,
                 "alternative 1, race 1, horse 2 again (first on line 4)"},
        BadTable{"DuplicateOfTheChangedRow", "1,Junttila,1,1,Uusi\n", 4,
                 "alternative 1, race 1, horse 1 again (first on line 2)"},
        BadTable{"TooFewFields", "1,Junttila,1\n", 4,
                 "3 fields where the header has 5"},
        BadTable{"TooManyFields", "1,Junttila,1,2,a,\n", 4,
                 "6 fields where the header has 5"},
        BadTable{"TextAfterQuote", "1,Junttila,1,2,\"a\"b\n", 4,
                 "text after the closing double quote of a field"},
        BadTable{"QuoteNeverClosed", "1,Junttila,1,2,\"a\n1,Junttila,1,3,b\n",
                 4, "a double quote is opened and never closed"},
        BadTable{"TooLong", "1,Junttila,1,2," + std::string(256, 'x') + "\n", 4,
                 "the name has 256 characters, more than 255"},
        BadTable{"TooLongInGlyphs",
                 "1,Junttila,1,2," + Repeated("ä", 256) + "\n", 4,
                 "the name has 256 characters, more than 255"},
        BadTable{"UnknownColumn", "", 1,
                 "unknown column 'notes' in the header (alternative, "
                 "alternative name, race, horse, name)",
                 "alternative,race,horse,name,notes\n"},
        BadTable{"MissingColumn", "", 1, "the header has no column 'horse'",
                 "alternative,race,name\n"},
        BadTable{"ColumnTwice", "", 1, "column 'race' twice in the header",
                 "alternative,race,horse,Race,name\n"}),
    [](const auto& info) { return info.param.name; });

TEST(ParseNameTableTest, NumbersAtAndPastTheirLengthLimit) {
  // Two digits at most, spaces around them aside: a longer number is
  // refused before it is worked out, so none wraps round to a valid one
  // (2^32 + 1 is 1 in 32 bits, 2^64 + 8 is 8 in 64).
  struct Case {
    std::string numbers;    // alternative,race,horse
    std::vector<int> read;  // empty: refused with `reason`
    std::string reason;
  };
  // "001" has the value 1 but three digits, so it is refused by its length. 4294967298 is 2^32 + 2
  // and would pass as race 2 if it were cut to 32 bits. The message quotes the number as it was
  // written.
  const Case cases[] = {
      {"01,05,08", {1, 5, 8}, ""},
      {" 3 ,  2,7  ", {3, 2, 7}, ""},
      {"001,1,1", {}, "unknown alternative '001' (1 to 3)"},
      {"1,005,1", {}, "unknown race '005' (1 to 5)"},
      {"1,1,008", {}, "unknown horse '008' (1 to 8)"},
      {"4294967297,1,1", {}, "unknown alternative '4294967297' (1 to 3)"},
      {"1,4294967298,1", {}, "unknown race '4294967298' (1 to 5)"},
      {"1,1,18446744073709551624",
       {},
       "unknown horse '18446744073709551624' (1 to 8)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbers);
    const ParsedTable parsed =
        ParseNameTable("alternative,race,horse,name\n" + c.numbers + ",x\n");
    // An empty `read` marks a case to be refused: no row, and exactly one problem for the line.
    if (c.read.empty()) {
      EXPECT_TRUE(parsed.rows.empty());
      ASSERT_EQ(parsed.problems.size(), 1u);
      EXPECT_EQ(parsed.problems[0].reason, c.reason);
    } else {
      EXPECT_TRUE(parsed.problems.empty()) << parsed.problems[0].reason;
      ASSERT_EQ(parsed.rows.size(), 1u);
      EXPECT_EQ(std::vector<int>({parsed.rows[0].alternative,
                                  parsed.rows[0].race, parsed.rows[0].horse}),
                c.read);
    }
  }
}

TEST(ParseNameTableTest, EveryFaultyLineIsReportedInOrder) {
  const ParsedTable parsed = ParseNameTable(
      "alternative\trace\thorse\tname\n"
      "1\t1\t1\t\"multi\nline\"\n"
      "9\t1\t1\tx\n"
      "1\t1\t2\tok\n"
      "1\t1\t2\tagain\n");
  ASSERT_EQ(parsed.problems.size(), 3u);
  EXPECT_EQ(parsed.problems[0].line, 2);
  EXPECT_EQ(parsed.problems[1].line, 4);
  EXPECT_EQ(parsed.problems[2].line, 6);
  EXPECT_EQ(parsed.rows.size(), 1u);
}

// A byte order mark alone and blank lines alone count as empty too: neither may be taken for a
// header with columns missing.
TEST(ParseNameTableTest, EmptyTableHasNoHeader) {
  for (const char* table : {"", "\xEF\xBB\xBF", "\r\n\n"}) {
    const ParsedTable parsed = ParseNameTable(table);
    ASSERT_EQ(parsed.problems.size(), 1u);
    EXPECT_EQ(parsed.problems[0].reason, "the table is empty: no header line");
  }
}

// The loop can share one folder because no round may write: a save in an early round would break
// the comparison in that round and the later ones.
TEST(ImportNamesTest, UnchangedExportWritesNothing) {
  ScratchDir dir;
  WriteNameFiles();
  const std::vector<FileState> before = NameFiles();
  for (const TableFormat format :
       {TableFormat::kCsv, TableFormat::kTsv, TableFormat::kSpreadsheet}) {
    const ExchangeOutcome exported = ExportNames(format);
    ASSERT_EQ(exported.exit_status, 0) << exported.err;
    // What the export gives goes back in as it is, so the UTF-16 of the spreadsheet form passes
    // through the import's own decoding.
    const ExchangeOutcome imported = ImportNames(exported.out, "t", false);
    EXPECT_EQ(imported.exit_status, 0) << imported.err;
    EXPECT_EQ(imported.out, "");
    EXPECT_EQ(imported.err, "no name changed: nothing written\n");
    EXPECT_EQ(NameFiles(), before);
  }
}

TEST(ImportNamesTest, SaysHowManyNamesEachFileWrittenGot) {
  ScratchDir dir;
  WriteNameFiles();
  const std::vector<FileState> before = NameFiles();
  // Alternative 2 is given the name it already has, so HORSES2.DAT is neither saved nor mentioned.
  // The report follows the order of the files, not of the rows, and says "name" for one and
  // "names" for two.
  const ExchangeOutcome outcome = ImportNames(
      "alternative,race,horse,name\n3,5,8,Uusi\n1,1,1,Eka\n3,1,1,Toka\n"
      "2,1,1,Kaksi 0\n",
      "t", false);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.err,
            "HORSES1.DAT: 1 name changed\nHORSES3.DAT: 2 names changed\n");
  // Compares the time as well, so saving the same bytes again would fail here.
  EXPECT_EQ(NameFiles()[1], before[1]);
}

// The bytes of `text` in UTF-16, little- or big-endian, after the byte order
// mark.
std::string Utf16(std::u16string_view text, bool big_endian) {
  std::string bytes;
  // The mark goes through the same byte order as the text: FF FE in little-endian, FE FF in
  // big-endian. Units are copied unchecked, so a test can pass in an unpaired surrogate.
  for (const char16_t unit : std::u16string(u"\uFEFF") + std::u16string(text)) {
    // For ä, U+00E4, high is 00 and low is E4: little-endian gives E4 00, big-endian 00 E4.
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

TEST(NameTableTextTest, SpreadsheetFormIsTabsInUtf16) {
  NameTable names;
  names.Replace(1, 0, "T\x84hti \x01");
  const std::string table = NameTableText(names, TableFormat::kSpreadsheet);
  EXPECT_TRUE(table.starts_with(
      Utf16(u"alternative\talternative name\trace\thorse\tname\r\n"
            u"1\tJunttila\t1\t1\tTähti ☺\r\n"
            u"1\tJunttila\t1\t2\t\r\n",
            false)));
  // substr(2) drops the two bytes of the byte order mark, which stands at the start of the table
  // and not before its last row.
  EXPECT_TRUE(
      table.ends_with(Utf16(u"\r\n3\tMonaco\t5\t8\t\r\n", false).substr(2)));
  // Counts 16-bit units, two bytes each: 1 for the byte order mark, 121 for the CRs that the TSV
  // form lacks, and the TSV's bytes less 3. Those 3 are the extra UTF-8 bytes of ä (2 bytes for
  // one unit) and ☺ (3 bytes for one unit).
  EXPECT_EQ(table.size(),
            2 * (1 + 121 + NameTableText(names, TableFormat::kTsv).size() - 3));
}

// The same two renames in four encodings must leave the same bytes in the name files. Only the
// Windows-1252 table adds a note, since there the encoding was inferred and the user should know.
TEST(ImportNamesTest, WindowsEncodingsGiveTheBytesOfTheUtf8Table) {
  // ä, ƒ (0x83 in Windows-1252), a no-break space, ½, É; and a character
  // beyond the 16 bits (a UTF-16 surrogate pair) that code page 437 lacks.
  const std::string utf8 =
      "alternative;race;horse;name\r\n"
      "1;1;1;T\xC3\xA4hti \xC6\x92\r\n"
      "2;3;4;\"\xC2\xA0\xC2\xBD \xC3\x89\"\r\n";
  const std::string windows_1252 =
      "alternative;race;horse;name\r\n"
      "1;1;1;T\xE4hti \x83\r\n"
      "2;3;4;\"\xA0\xBD \xC9\"\r\n";
  // In UTF-16, with the byte order mark again inside a line, as a writer
  // that converts block by block puts it.
  const std::u16string utf16 =
      u"alternative;race;horse;name\r\n"
      u"1;1;1;Tähti ƒ\r\n"
      u"2;3;\uFEFF4;\"\u00A0½ É\"\r\n";
  struct Case {
    std::string table;
    std::string note;
  };
  const Case cases[] = {
      {utf8, ""},
      {windows_1252, "ravinelo: t is not UTF-8: read as Windows-1252\n"},
      {Utf16(utf16, false), ""},
      {Utf16(utf16, true), ""},
  };
  // Filled by the first case, the UTF-8 table, whose bytes are checked against written-out values;
  // the other cases are then compared with it.
  std::vector<FileState> imported;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // A new folder for each case, so that each import starts from the plain names and has the same
    // two changes to report.
    ScratchDir dir;
    WriteNameFiles();
    const ExchangeOutcome outcome = ImportNames(c.table, "t", false);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.err, c.note +
                               "HORSES1.DAT: 1 name changed\n"
                               "HORSES2.DAT: 1 name changed\n");
    if (imported.empty()) {
      imported = NameFiles();
      std::vector<std::string> expected = Names("Yksi");
      // ƒ is 0x83 in Windows-1252 but 0x9F in code page 437, so a byte passed through unconverted
      // would show.
      expected[0] = "T\x84hti \x9F";
      EXPECT_EQ(imported[0].bytes, OneLineRecord(expected));
      expected = Names("Kaksi");
      // NameSlot(3, 4) is 2 * 8 + 3 = 19. The leading no-break space, 0xFF, must survive: it
      // belongs to the name and is not trimmed.
      expected[NameSlot(3, 4)] = "\xFF\xAB \x90";
      EXPECT_EQ(imported[1].bytes, OneLineRecord(expected));
    } else {
      // Bytes only: the files of two cases may have been saved in different seconds.
      EXPECT_EQ(NameFiles()[0].bytes, imported[0].bytes);
      EXPECT_EQ(NameFiles()[1].bytes, imported[1].bytes);
    }
  }
  ScratchDir dir;
  WriteNameFiles();
  // The surrogate pair D83D DC0E has to be joined before the lookup, so the message names one
  // character, U+1F40E, and not its halves.
  EXPECT_EQ(
      ImportNames(
          Utf16(u"alternative,race,horse,name\n1,1,1,\U0001F40E\n", false), "t",
          false)
          .err,
      "t:2: character U+1F40E is not in code page 437\n");
}

TEST(ImportNamesTest, TableOfNoEncodingIsOneFaultAtItsFirstBadLine) {
  struct Case {
    std::string table;
    std::string err;
  };
  const Case cases[] = {
      // Not UTF-8 from line 3 (a Latin-1 ä), nor Windows-1252 (0x81 is
      // none of its characters) on line 5.
      {"alternative,race,horse,name\r\n1,1,1,Eka\r\n1,1,2,T\xE4hti\r\n"
       "1,1,3,x\r\n1,1,4,\x81\r\n1,1,5,\xE4\r\n",
       "t:3: the table is neither UTF-8 nor Windows-1252 (this line is not "
       "UTF-8): save it as UTF-8\n"},
      // A line break inside a quoted name counts as a line.
      {"alternative\trace\thorse\tname\n1\t1\t1\t\"a\rb\"\n1\t1\t2\t\x90\n",
       "t:4: the table is neither UTF-8 nor Windows-1252 (this line is not "
       "UTF-8): save it as UTF-8\n"},
      {Utf16(u"alternative,race,horse,name\n1,1,1,a\n1,1,2,\xD800\n", false),
       "t:3: the table begins as UTF-16 but this line is not UTF-16: save it "
       "as UTF-8\n"},
      {Utf16(u"alternative,race,horse,name\n1,1,1,a\n", true) +
           std::string(1, '\0'),
       "t:3: the table begins as UTF-16 but this line is not UTF-16: save it "
       "as UTF-8\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    ScratchDir dir;
    WriteNameFiles();
    const std::vector<FileState> before = NameFiles();
    const ExchangeOutcome outcome = ImportNames(c.table, "t", false);
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(NameFiles(), before);
  }
}

// Calls the parser directly, because ImportNames would decode the table first and read the first
// name as Windows-1252.
TEST(ParseNameTableTest, NameThatIsNotUtf8) {
  // A table that reaches the reader undecoded.
  for (const char* name :
       {"T\xE4hti", "\xC0\xA0", "\xED\xA0\x80", "a\xF0\x9F"}) {
    // In turn: a lead byte without its continuation bytes, an overlong form of the space, a
    // surrogate written as UTF-8, and a four-byte sequence cut off after two.
    const ParsedTable parsed = ParseNameTable(
        std::string("alternative,race,horse,name\n1,1,1,") + name + "\n");
    ASSERT_EQ(parsed.problems.size(), 1u) << name;
    EXPECT_EQ(parsed.problems[0].reason, "the name is not UTF-8");
  }
}

// Name files whose names a spreadsheet reads as values: slot k holds
// kValueNames[k].
constexpr const char* kValueNames[] = {"007",  "00123", "+358", "1e5",
                                       "3/4",  "12:30", "5%",   "Jan 5",
                                       "0.50", "1,5",   "1000", "T\x84hti"};

// A name that comes back as the value a spreadsheet makes of it is treated as damage, not as a
// rename, unless the caller asks for names as they are.
TEST(ImportNamesTest, NamesASpreadsheetConvertedAreFaultsUnlessAsIs) {
  ScratchDir dir;
  WriteNameFiles();
  std::vector<std::string> names = Names("Yksi");
  // Replaces slots 0 to 11, which are race 1 and the first four horses of race 2; that is why the
  // table goes on with "1,2,1" after eight rows. The other 28 names stay as they were.
  for (std::size_t k = 0; k < std::size(kValueNames); ++k) {
    names[k] = kValueNames[k];
  }
  WriteBytes(kFiles[0], OneLineRecord(names));
  const std::vector<FileState> before = NameFiles();
  // What Calc writes back (English and Finnish), and a real rename.
  const std::string table =
      "alternative,race,horse,name\n"
      "1,1,1,7\n1,1,2,123\n1,1,3,358\n1,1,4,1.00E+05\n1,1,5,03/04/27\n"
      "1,1,6,12:30:00 PM\n1,1,7,5.00%\n1,1,8,01/05/27\n1,2,1,0.5\n"
      "1,2,2,1.5\n1,2,3,\"1,000\"\n1,2,4,Tähtönen\n";
  const ExchangeOutcome refused = ImportNames(table, "names.csv", false);
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(
      refused.err,
      "names.csv:2: '007' became '7', as a spreadsheet does with a number: "
      "set the column to Text\n"
      "names.csv:3: '00123' became '123', as a spreadsheet does with a "
      "number: set the column to Text\n"
      "names.csv:4: '+358' became '358', as a spreadsheet does with a "
      "number: set the column to Text\n"
      "names.csv:5: '1e5' became '1.00E+05', as a spreadsheet does with a "
      "number: set the column to Text\n"
      "names.csv:6: '3/4' became '03/04/27', as a spreadsheet does with a "
      "date: set the column to Text\n"
      "names.csv:7: '12:30' became '12:30:00 PM', as a spreadsheet does with "
      "a time: set the column to Text\n"
      "names.csv:8: '5%' became '5.00%', as a spreadsheet does with a "
      "percentage: set the column to Text\n"
      "names.csv:9: 'Jan 5' became '01/05/27', as a spreadsheet does with a "
      "date: set the column to Text\n"
      "names.csv:10: '0.50' became '0.5', as a spreadsheet does with a "
      "number: set the column to Text\n"
      "names.csv:11: '1,5' became '1.5', as a spreadsheet does with a "
      "number: set the column to Text\n"
      "names.csv:12: '1000' became '1,000', as a spreadsheet does with a "
      "number: set the column to Text\n");
  EXPECT_EQ(NameFiles(), before);
  // A dry run must report the same faults, or it would promise an import that then fails.
  const ExchangeOutcome dry = ImportNames(table, "names.csv", true);
  EXPECT_EQ(dry.err, refused.err);
  // The fourth argument takes the names as they are: the 11 converted ones and the rename make 12
  // changes.
  const ExchangeOutcome taken = ImportNames(table, "names.csv", false, true);
  EXPECT_EQ(taken.exit_status, 0) << taken.err;
  EXPECT_EQ(taken.err, "HORSES1.DAT: 12 names changed\n");
}

TEST(ImportNamesTest, EveryByteThroughExportAndImport) {
  ScratchDir dir;
  WriteNameFiles();
  std::vector<std::string> every;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    // Shifts 0 to 273 in steps of 7. 7 and 253 have no common factor, so the 40 names stay
    // distinct even where the shift wraps round.
    every.push_back(EveryByte(slot * 7));
  }
  // The table is made from the files with every byte, then imported over
  // the plain ones.
  WriteBytes(kFiles[1], OneLineRecord(every));
  const ExchangeOutcome exported = ExportNames(TableFormat::kCsv);
  ASSERT_EQ(exported.exit_status, 0) << exported.err;
  // Puts the plain names and the old date back, so that the import has 40 names to change in
  // HORSES2.DAT and nothing in the other two.
  WriteNameFiles();
  const std::vector<FileState> before = NameFiles();
  const ExchangeOutcome imported = ImportNames(exported.out, "t", false);
  EXPECT_EQ(imported.exit_status, 0) << imported.err;
  const std::vector<FileState> after = NameFiles();
  EXPECT_EQ(after[1].bytes, OneLineRecord(every));
  // Only the alternative that changed is saved.
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[2]);
}

// The rows come last slot first and touch one file, which shows that a row goes by its numbers and
// not by its place in the table.
TEST(ImportNamesTest, SubsetReplacesOnlyItsNames) {
  ScratchDir dir;
  WriteNameFiles();
  const std::vector<FileState> before = NameFiles();
  const ExchangeOutcome outcome = ImportNames(
      "alternative,race,horse,name\n"
      "3,5,8,Viimeinen\n"
      "3,1,1,Ensimm\xC3\xA4inen\n"
      "3,1,2,Kolme 1\n",  // as it is
      "t", false);
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  std::vector<std::string> expected = Names("Kolme");
  // Slot 0 is race 1, horse 1, and slot 39 is race 5, horse 8; the 38 names between must be kept
  // as they were.
  expected[0] = "Ensimm\x84inen";
  expected[39] = "Viimeinen";
  const std::vector<FileState> after = NameFiles();
  EXPECT_EQ(after[2].bytes, OneLineRecord(expected));
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
}

TEST(ImportNamesTest, DryRunShowsEachChangeAndWritesNothing) {
  ScratchDir dir;
  WriteNameFiles();
  const std::vector<FileState> before = NameFiles();
  const ExchangeOutcome outcome = ImportNames(
      "alternative,race,horse,name\n"
      "3,5,8,Viimeinen\n"
      "1,2,1,\xE2\x99\xA5 \n"
      "1,1,1,Yksi 0\n",
      "t", true);
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  // The changes come in the order of the files although the table begins with alternative 3, and
  // the row that repeats "Yksi 0" is left out. The quotes make the space after the heart visible.
  EXPECT_EQ(outcome.out,
            "HORSES1.DAT Junttila, race 2, horse 1: \"Yksi 8\" \xE2\x86\x92 "
            "\"\xE2\x99\xA5 \"\n"
            "HORSES3.DAT Monaco, race 5, horse 8: \"Kolme 39\" \xE2\x86\x92 "
            "\"Viimeinen\"\n");
  // The count of changed names belongs to a real save, so a dry run leaves it out.
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(NameFiles(), before);
}

// The length limit is for names that an import would change. A file may already hold a longer one,
// and its export has to come back in without a fault.
TEST(ImportNamesTest, LongNameAlreadyThereReadsBackButNoNewOne) {
  ScratchDir dir;
  WriteNameFiles();
  std::vector<std::string> names = Names("Yksi");
  names[0] = std::string(300, 'p');
  WriteBytes(kFiles[0], OneLineRecord(names));
  const ExchangeOutcome exported = ExportNames(TableFormat::kTsv);
  // Taken after the long name is in place, so the comparison covers it.
  const std::vector<FileState> before = NameFiles();
  EXPECT_EQ(ImportNames(exported.out, "t", false).exit_status, 0);
  EXPECT_EQ(NameFiles(), before);
  // The 301 characters are a new name and so refused. The 255 of the second row are within the
  // limit and draw no message, but they are not written either, because the table has a fault.
  const ExchangeOutcome longer = ImportNames(
      "alternative,race,horse,name\n1,1,1," + std::string(301, 'p') +
          "\n1,1,2," + std::string(255, 'q') + "\n",
      "t", false);
  EXPECT_EQ(longer.err, "t:2: the name has 301 characters, more than 255\n");
  EXPECT_EQ(NameFiles(), before);
  // 255 characters of two UTF-8 bytes each are 255 bytes of a name.
  names[1] = std::string(255, '\x84');
  EXPECT_EQ(ImportNames("alternative,race,horse,name\n1,1,2," +
                            Repeated("ä", 255) + "\n",
                        "t", false)
                .exit_status,
            0);
  // Also shows that saving the second name kept the old one of 300 characters in full.
  EXPECT_EQ(ReadBytes(kFiles[0]), OneLineRecord(names));
}

// Export and import both load the name files before doing anything else, so they end with the same
// message for the same bad file.
TEST(ExchangeTest, FileTheEditorStopsOnStopsBoth) {
  struct Case {
    const char* file;
    std::string bytes;  // nullptr: the file is missing
    bool missing;
    std::string err;
  };
  const std::vector<std::string> thirty_nine(39, "x");
  // One file a name short, one with two bytes after its 40 names, and one that is not there.
  const Case cases[] = {
      {"HORSES2.DAT", OneLineRecord(thirty_nine), false,
       "ravinelo: HORSES2.DAT: Input past end of file\n"},
      {"HORSES3.DAT", OneLineRecord(Names("Kolme")) + "\r\n", false,
       "ravinelo: HORSES3.DAT: Input past end of file\n"},
      {"HORSES3.DAT", "", true,
       "ravinelo: HORSES3.DAT: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    ScratchDir dir;
    WriteNameFiles();
    if (c.missing) {
      std::filesystem::remove(c.file);
    } else {
      WriteBytes(c.file, c.bytes);
    }
    const ExchangeOutcome exported = ExportNames(TableFormat::kCsv);
    EXPECT_EQ(exported.exit_status, 1);
    // No partial table, even though HORSES1.DAT could be read.
    EXPECT_EQ(exported.out, "");
    EXPECT_EQ(exported.err, c.err);
    const std::string before = ReadBytes(kFiles[0]);
    // The table changes alternative 1 only, while the bad file is the second or the third.
    // HORSES1.DAT must still stay as it was, so all three have to be loaded before the first save.
    const ExchangeOutcome imported =
        ImportNames("alternative,race,horse,name\n1,1,1,Uusi\n", "t", false);
    EXPECT_EQ(imported.exit_status, 1);
    EXPECT_EQ(imported.err, c.err);
    EXPECT_EQ(ReadBytes(kFiles[0]), before);
  }
}

}  // namespace
}  // namespace ravinelo

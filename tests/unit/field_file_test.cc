/*
 * Checks FieldReader and FieldWriter on real files in scratch directories, comparing exact bytes,
 * field values and error numbers. Most reading tests write a file from a table entry, open it and
 * take its fields in order; a read past the end is a fatal stop, which FatalErrorOf turns into an
 * error number, with 0 for none. The writing tests follow one order of calls: the constructor,
 * WriteRecord for each line, then Close. New content takes the place of the old at Close, so a
 * writer that is dropped or fails earlier must leave the old file and no temporary file beside it.
 */
#include "names/field_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/stops.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::FatalErrorOf;
using testing::ModeBits;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

using namespace std::string_literals;

// ---- Reading text fields ----

struct TextCase {
  // Also becomes the test's name, with underscores for whatever is not a letter or digit, so two
  // labels must differ in more than punctuation.
  const char* label;
  std::string bytes;
  std::vector<std::string> fields;  // what ReadField gives, in order
  bool at_end_after;                // AtEnd after the last of them
};

// In "\"ab\"cd,ef" the closing quote ends the first field without a comma, so "cd" starts the
// second. A tab before the quote switches to the unquoted rules: "\t\"a,b\"" splits at the comma
// into a and b", and in "\t\"ab\"cd,e" the text from the second quote up to the comma is lost.
// Letters that are hex digits are written as escapes after \x1A, since "\x1Ab" would be read as a
// single escape. The s suffix keeps the bytes after a NUL in the string.
const TextCase kTextCases[] = {
    {"empty file", "", {}, true},
    {"CR LF alone", "\r\n", {""}, true},
    {"0x1A first, more after it", "\x1A\"abc\"\r\n", {}, true},
    {"0x1A ends a quoted field", "\"ab\x1A\x63\"\r\n", {"ab"}, true},
    {"0x1A after a comma", "a,\x1A\x62\r\n", {"a"}, true},
    {"0x1A after the line end", "\"a\"\r\n\x1Ajunk", {"a"}, true},
    {"only spaces left", "a\r\n   ", {"a"}, false},
    {"last field without line end", "a,b", {"a", "b"}, true},
    {"quoted keeps commas, spaces, CR and LF",
     "\" a, b \r\n c \"\r\n",
     {" a, b \r\n c "},
     true},
    {"quoted field to the end without closing quote", "\"abc", {"abc"}, true},
    {"spaces after the closing quote",
     "\"a\"  ,\"b\"  \r\nx",
     {"a", "b", "x"},
     true},
    {"letters after the closing quote begin the next field",
     "\"ab\"cd,ef\r\n",
     {"ab", "cd", "ef"},
     true},
    {"unquoted loses leading blanks and trailing spaces, keeps tabs",
     "  \t x  y \t  ,z\r\n",
     {"x  y \t", "z"},
     true},
    {"a tab before a quote makes the field unquoted",
     "\t\"a,b\"\r\n",
     {"a", "b\""},
     true},
    {"unquoted field after a tab: the quoted part only",
     "\t\"ab\"cd,e",
     {"ab", "e"},
     true},
    {"lone LF joins two texts", "ab\ncd,e\r\n", {"abcd", "e"}, true},
    {"CR after a lone LF is dropped too", "ab\n\rcd\r\n", {"abcd"}, true},
    {"CR without LF ends a line", "a\rb", {"a", "b"}, true},
    {"empty fields", ",,\r\n", {"", "", ""}, true},
    {"NUL bytes are dropped", "\"a\0b\",c\0d\r\n"s, {"ab", "cd"}, true},
    {"blank line after the record", "a\r\n\r\n", {"a", ""}, true},
    {"lone LF after the record", "\"a\"\r\n\n", {"a", ""}, true},
    {"cp437 bytes pass unchanged",
     "\"P\x84\x84sky\",M\x94rk\x94\r\n",
     {"P\x84\x84sky", "M\x94rk\x94"},
     true},
};

// The directory is a member, so it exists before the test body runs and outlives the reader opened
// there.
class TextFieldTest : public ::testing::TestWithParam<TextCase> {
 protected:
  ScratchDir dir_;
};

// Takes the expected fields one by one, then checks the end twice: before a failed read and after
// it.
TEST_P(TextFieldTest, ReadsFieldsThenEnd) {
  const TextCase& c = GetParam();
  WriteBytes("FIELDS.DAT", c.bytes);
  FieldReader reader("FIELDS.DAT");
  for (const std::string& expected : c.fields) {
    // AtEnd takes nothing: asking twice changes nothing.
    ASSERT_FALSE(reader.AtEnd());
    ASSERT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.ReadField(), expected);
  }
  // False for the case with only spaces left: AtEnd does not skip them, although no field follows.
  EXPECT_EQ(reader.AtEnd(), c.at_end_after);
  // Nothing but spaces is left: every further read stops with 62.
  EXPECT_EQ(FatalErrorOf([&] { reader.ReadField(); }), error::kInputPastEnd);
  // The failed read has used up whatever spaces were left, so this is true even where the check
  // above expected false.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(FatalErrorOf([&] { reader.ReadField(); }), error::kInputPastEnd);
  reader.Close();
}

// Each table entry becomes a test of its own, so one failing case does not hide the others.
INSTANTIATE_TEST_SUITE_P(Cases, TextFieldTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) {
                           std::string name;
                           for (char ch : std::string(info.param.label)) {
                             // Test names may hold only letters, digits and underscores: "CR LF
                             // alone" becomes CR_LF_alone. The cast is needed because isalnum is
                             // undefined for negative char values.
                             name +=
                                 std::isalnum(static_cast<unsigned char>(ch))
                                     ? ch
                                     : '_';
                           }
                           return name;
                         });

// The reader works through a buffer; fields and line ends that straddle its
// refills read the same as anywhere else.
TEST(FieldReaderTest, FieldsAcrossBufferRefills) {
  ScratchDir dir;
  std::string bytes;
  std::vector<std::string> expected;
  // Adds a quoted field to the file and its text to the expected list in one step, so that the two
  // cannot drift apart. The text must not contain a quote.
  auto add_quoted = [&](const std::string& text, const char* after) {
    bytes += '"' + text + '"' + after;
    expected.push_back(text);
  };
  add_quoted(std::string(30000, 'q'), ",");
  // Two fields of 30,000 letters, each with two quotes and a comma, make 60,006 bytes. The plain
  // field then gets 65,535 - 60,006 = 5,529 letters, which puts the CR at offset 65,535, the last
  // byte of a 65,536-byte block, and the LF at the start of the next.
  add_quoted(std::string(30000, 'r'), ",");
  // A CR as the last byte of one read and its LF as the first of the next.
  const std::string plain(65535 - bytes.size(), 'p');
  bytes += plain + "\r\n";
  expected.push_back(plain);
  // Quoted fields of 1,000 to 20,999 letters alternate with short unquoted ones until 400,000
  // bytes are reached, so that block borders fall at varying places within the fields. For i = 7
  // the length is 1,000 + 21,959 % 20,000 = 2,959.
  for (int i = 0; bytes.size() < 400'000; ++i) {
    add_quoted(std::string(1000 + i * 3137 % 20000, 'a' + i % 26), ",");
    bytes += "p" + std::to_string(i) + "\r\n";
    expected.push_back("p" + std::to_string(i));
  }
  WriteBytes("BIG.DAT", bytes);

  FieldReader reader("BIG.DAT");
  for (const std::string& text : expected) {
    ASSERT_FALSE(reader.AtEnd());
    ASSERT_EQ(reader.ReadField(), text);
  }
  // The last CR LF belongs to the field before it and must not count as one more, empty field.
  EXPECT_TRUE(reader.AtEnd());
}

// Records read 40 fields at a time, as a name file is loaded: short quoted
// fields at every offset within the reader's blocks and across its buffer
// refills, mixed with fields that take the byte-by-byte path (spaces before
// the quote, NUL bytes inside, unquoted texts, a lone CR as line end).
TEST(FieldReaderTest, RecordsOfShortFieldsInGroups) {
  ScratchDir dir;
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; bytes.size() < 300'000; ++i) {
    // 7 and 71 have no common factor, so 71 fields in a row have the lengths 0 to 70 once each, in
    // mixed order.
    const int length = i * 7 % 71;
    std::string text(length, static_cast<char>('A' + i % 26));
    switch (i % 97) {
      case 5:
        bytes += "  \"" + text + '"';
        break;
      case 11:
        // The NUL is dropped and the n after it kept, so the expected text grows by that one
        // letter.
        bytes += '"' + text + '\0' + "n\"";
        text += 'n';
        break;
      case 23:
        bytes += text + " ";  // unquoted: the trailing space goes
        break;
      default:
        bytes += '"' + text + '"';
    }
    expected.push_back(text);
    // Fields 39, 79, 119 and so on end a record. The line end is a lone CR where i is divisible by
    // 3, as for 39, and CR LF otherwise, as for 79.
    if (i % 40 == 39) {
      bytes += i % 3 == 0 ? "\r" : "\r\n";
    } else {
      bytes += ',';
    }
  }
  // Cuts an unfinished last record off both sides. The texts hold only capital letters, so the
  // last CR is the end of the last full record; if an LF followed it, that is cut too, and the
  // lone CR still ends the line.
  expected.resize(expected.size() / 40 * 40);
  bytes.resize(bytes.rfind('\r') + 1);
  WriteBytes("RECORDS.DAT", bytes);

  FieldReader reader("RECORDS.DAT");
  // Its 40 elements are filled anew by every call. Since the strings are reused, a short or empty
  // field must fully replace the longer text left from the record before.
  std::vector<std::string> record(40);
  for (std::size_t first = 0; first < expected.size(); first += 40) {
    ASSERT_FALSE(reader.AtEnd());
    reader.ReadFieldsInto(record);
    for (std::size_t i = 0; i < 40; ++i) {
      ASSERT_EQ(record[i], expected[first + i]) << "field " << first + i;
    }
  }
  EXPECT_TRUE(reader.AtEnd());
}

TEST(FieldReaderTest, FieldLengthLimit) {
  // Error 5 at 32,767 kept bytes; a quoted field counts its opening quote.
  struct Case {
    std::string bytes;
    int error;
  };
  const std::string pad = std::string(40'000, ' ');  // spaces are skipped
  // With its opening quote, a field of 32,765 letters counts 32,766 and passes; one letter more
  // reaches 32,767 and stops, whether or not a closing quote follows. Unquoted text passes at
  // 32,766 and stops at 32,767. Dropped bytes are not counted, so 40,000 NULs before a single q
  // are no obstacle.
  const Case cases[] = {
      {"\"" + std::string(32765, 'q') + "\"", 0},
      {"\"" + std::string(32766, 'q') + "\"", error::kIllegalFunctionCall},
      {"\"" + std::string(32766, 'q'), error::kIllegalFunctionCall},
      {pad + std::string(32766, 'u') + "\r\n", 0},
      {pad + std::string(32767, 'u') + "\r\n", error::kIllegalFunctionCall},
      {std::string(32767, '\n') + std::string(100, 'u'), 0},  // LFs dropped
      {"\"" + std::string(40'000, '\0') + "q\"", 0},          // NULs dropped
      {std::string(1'000'000, 'u'), error::kIllegalFunctionCall},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    WriteBytes("LONG.DAT", c.bytes);
    FieldReader reader("LONG.DAT");
    std::string text;
    // A stop leaves `text` empty, so its length is looked at only when the read was expected to
    // succeed.
    EXPECT_EQ(FatalErrorOf([&] { text = reader.ReadField(); }), c.error)
        << c.bytes.size();
    if (c.error == 0) {
      EXPECT_LT(text.size(), kFieldByteLimit);
    }
  }
}

// ---- Reading integer fields ----

struct IntegerCase {
  std::string bytes;
  int value;  // when error == 0
  int error;
};

// Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4, so -32768.5 still fits while
// 32767.5 becomes 32768 and overflows. Hexadecimal and octal forms are 16-bit patterns, hence
// &HFFFF is -1. Tabs, line feeds and NULs between digits are dropped. With a % at the end, a
// fraction, an exponent or a value out of range is a type mismatch instead of being rounded or
// reported as overflow. The literal "12\0" "3" is split because "\03" would be one octal escape.
const IntegerCase kIntegerCases[] = {
    // The examples of the format.
    {"12", 12, 0},
    {"-32768", -32768, 0},
    {"32767", 32767, 0},
    {"32768", 0, error::kOverflow},
    {"2.5", 2, 0},
    {"3.5", 4, 0},
    {"-2.5", -2, 0},
    {"1E3", 1000, 0},
    {"&H10", 16, 0},
    {"&HFFFF", -1, 0},
    {"&17", 15, 0},
    {"12abc", 12, 0},
    {"abc", 0, 0},
    {",", 0, 0},
    {"\"12\"", 0, 0},
    {"1.5%", 0, error::kTypeMismatch},
    // Further forms and limits.
    {"-32769", 0, error::kOverflow},
    {"32767.5", 0, error::kOverflow},
    {"-32768.5", -32768, 0},
    {"0.5", 0, 0},
    {"1.5", 2, 0},
    {"+7", 7, 0},
    {"1d2", 100, 0},
    {"25e-1", 2, 0},
    {"1E400", 0, error::kOverflow},
    {"1E-400", 0, 0},
    {"1e", 1, 0},
    {"\t\n42", 42, 0},
    {"1\t2", 12, 0},
    {"1\n2", 12, 0},
    {"1\n\r2", 12, 0},
    {"00012", 12, 0},
    {"&h7fff", 32767, 0},
    {"&H8000", -32768, 0},
    {"&o17", 15, 0},
    {"&O777", 511, 0},
    {"&177777", -1, 0},
    {"&18", 1, 0},
    {"&H", 0, 0},
    {"&H10000", 0, error::kOverflow},
    {"12%", 12, 0},
    {"-32768%", -32768, 0},
    {"32768%", 0, error::kTypeMismatch},
    {"1E3%", 0, error::kTypeMismatch},
    {"%", 0, error::kTypeMismatch},
    {"&HFFFF%", -1, 0},
    {"&H%", 0, error::kTypeMismatch},
    {"&H10000%", 0, error::kTypeMismatch},
    {"70000&", 0, error::kOverflow},
    {"12&", 12, 0},
    {"1.5&", 0, error::kTypeMismatch},
    {"2.5!", 2, 0},
    {"2.5#", 2, 0},
    {"12\0"
     "3"s,
     123, 0},
    {"4\"5", 4, 0},
};

TEST(IntegerFieldTest, OneFieldEach) {
  ScratchDir dir;
  for (const IntegerCase& c : kIntegerCases) {
    WriteBytes("NUMBER.DAT", c.bytes);
    FieldReader reader("NUMBER.DAT");
    // Lies outside the 16-bit range, so a read that returned without a number could not pass for
    // an expected value.
    int value = -99999;
    const int error = FatalErrorOf([&] { value = reader.ReadIntegerField(); });
    EXPECT_EQ(error, c.error) << "field \"" << c.bytes << "\"";
    if (c.error == 0) {
      EXPECT_EQ(value, c.value) << "field \"" << c.bytes << "\"";
    }
  }
}

TEST(IntegerFieldTest, SeparatorsBetweenFields) {
  struct Case {
    std::string bytes;
    std::vector<int> values;
  };
  // A tab or lone LF does not separate numbers: "1\t2,3\n4" is 12 and 34. A space does, so "1 x"
  // gives 1 and then 0 for the x. Quotes do not protect a comma here: "1,2" in quotes splits into
  // 0, for a field that starts with a quote, and 2.
  const Case cases[] = {
      {"1,2 3\r\n4", {1, 2, 3, 4}}, {"1 ,2  \r\n3", {1, 2, 3}},
      {"1\t2,3\n4", {12, 34}},      {"  -5 ", {-5}},
      {",,7", {0, 0, 7}},           {"1 x", {1, 0}},
      {"\"1,2\"", {0, 2}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    WriteBytes("NUMBERS.DAT", c.bytes);
    FieldReader reader("NUMBERS.DAT");
    std::vector<int> values;
    while (!reader.AtEnd()) values.push_back(reader.ReadIntegerField());
    // For "  -5 " this also shows that a number takes the spaces behind it along; otherwise the
    // loop would try one more read and stop with an error.
    EXPECT_EQ(values, c.values) << c.bytes;
    EXPECT_EQ(FatalErrorOf([&] { reader.ReadIntegerField(); }),
              error::kInputPastEnd);
  }
}

TEST(IntegerFieldTest, PaletteOf768NumbersThenEnd) {
  ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < 768; ++i) bytes += std::to_string(i % 64) + "\r\n";
  WriteBytes("ravinelo.pal", bytes);
  FieldReader reader("ravinelo.pal");
  // Reads by count without asking AtEnd. The read after the loop must then fail, which shows that
  // the last CR LF makes no 769th field.
  for (int i = 0; i < 768; ++i) ASSERT_EQ(reader.ReadIntegerField(), i % 64);
  EXPECT_EQ(FatalErrorOf([&] { reader.ReadIntegerField(); }),
            error::kInputPastEnd);
}

// ---- Opening ----

TEST(FieldReaderTest, OpeningFailures) {
  ScratchDir dir;
  std::filesystem::create_directory("FOLDER.DAT");
  struct Case {
    const char* name;
    int error;
  };
  // The constructor itself must stop. A missing file in an existing folder and a missing folder
  // have different error numbers.
  const Case cases[] = {
      {"MISSING.DAT", error::kFileNotFound},
      {"FOLDER.DAT", error::kPathFileAccessError},
      {"NO-SUCH-DIR/FILE.DAT", error::kPathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FatalErrorOf([&] { FieldReader reader(c.name); }), c.error)
        << c.name;
  }
}

TEST(FieldReaderTest, NameInOtherLetterCaseIsFound) {
  ScratchDir dir;
  WriteBytes("horses1.dat", "\"x\"\r\n");
  // The name on disk is in small letters, so on a case-sensitive file system a plain open of this
  // name would fail.
  FieldReader reader("HORSES1.DAT");
  EXPECT_EQ(reader.ReadField(), "x");
}

// ---- Writing ----

TEST(FieldWriterTest, RecordLines) {
  struct Case {
    std::vector<std::vector<std::string>> records;
    std::string bytes;
  };
  // In the case with left-out bytes the literal is split after \x1A, since the c that follows
  // would otherwise be taken as part of the hex escape.
  const Case cases[] = {
      {{{"a", "", "b c"}}, "\"a\",\"\",\"b c\"\r\n"},
      {{{""}}, "\"\"\r\n"},
      {{{" x, y "}, {"2"}}, "\" x, y \"\r\n\"2\"\r\n"},
      {{{"\x84\x94"}}, "\"\x84\x94\"\r\n"},
      // Bytes a field cannot carry are left out.
      {{{"a\"b\x1A"
         "c\0d"s}},
       "\"abcd\"\r\n"},
      {{}, ""},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    // The cases share one file name, so each must replace what the one before it left. The last
    // has no records, and Close must still turn the filled file into an empty one.
    FieldWriter writer("OUT.DAT");
    for (const auto& record : c.records) writer.WriteRecord(record);
    writer.Close();
    EXPECT_EQ(ReadBytes("OUT.DAT"), c.bytes);
  }
}

TEST(FieldWriterTest, LineReadsBackAsItsTexts) {
  ScratchDir dir;
  // Holds what unquoted reading would change or split: empty texts, spaces at either end, a comma,
  // a tab and a CR LF.
  const std::vector<std::string> texts = {"",   " lead",  "trail ", "a,b",
                                          "\t", "x\r\ny", "\x84",   ""};
  {
    FieldWriter writer("BACK.DAT");
    writer.WriteRecord(texts);
    writer.Close();
  }
  FieldReader reader("BACK.DAT");
  for (const std::string& text : texts) EXPECT_EQ(reader.ReadField(), text);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(FieldWriterTest, ReplacesWholeFileKeepingModeAndLinks) {
  ScratchDir dir;
  WriteBytes("OLD.DAT", std::string(1000, 'z'));
  std::filesystem::permissions("OLD.DAT", std::filesystem::perms(0640));
  std::filesystem::create_directory("real");
  WriteBytes("real/target.dat", "old");
  std::filesystem::create_symlink("real/target.dat", "LINK.DAT");
  WriteBytes("lower.dat", "old");

  // With CR LF the new line is 12 bytes, far shorter than the 1,000 bytes in OLD.DAT, so any
  // remainder of the old content would show.
  const std::vector<std::string> line = {"12345678"};  // 10 bytes with quotes
  for (const char* name : {"OLD.DAT", "LINK.DAT", "LOWER.DAT", "NEW.DAT"}) {
    FieldWriter writer(name);
    writer.WriteRecord(line);
    writer.Close();
  }
  EXPECT_EQ(ReadBytes("OLD.DAT"), "\"12345678\"\r\n");
  EXPECT_EQ(ModeBits("OLD.DAT"), 0640u);
  // The link must survive and its target receive the bytes; replacing the link itself by a new
  // file would fail here.
  EXPECT_TRUE(std::filesystem::is_symlink("LINK.DAT"));
  EXPECT_EQ(ReadBytes("real/target.dat"), "\"12345678\"\r\n");
  // Writing to LOWER.DAT must go to the existing lower.dat and not create a second file that
  // differs only in letter case.
  EXPECT_EQ(ReadBytes("lower.dat"), "\"12345678\"\r\n");
  EXPECT_EQ(ReadBytes("NEW.DAT"), "\"12345678\"\r\n");
  // Nothing else appeared beside them: the temporary files are gone.
  EXPECT_EQ(dir.Entries(),
            (std::set<std::string>{"LINK.DAT", "NEW.DAT", "OLD.DAT",
                                   "lower.dat", "real"}));
  EXPECT_EQ(std::filesystem::directory_iterator("real")->path().filename(),
            "target.dat");
}

TEST(FieldWriterTest, OpeningFailuresLeaveEverythingAsItWas) {
  ScratchDir dir;
  WriteBytes("READONLY.DAT", "keep");
  // No write permission bit: refused, also for the superuser.
  std::filesystem::permissions("READONLY.DAT", std::filesystem::perms(0444));
  std::filesystem::create_directory("FOLDER.DAT");
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {
      {"READONLY.DAT", error::kPathFileAccessError},
      {"FOLDER.DAT", error::kPathFileAccessError},
      {"NO-SUCH-DIR/FILE.DAT", error::kPathNotFound},
  };
  for (const Case& c : cases) {
    // The refusal must come from the constructor, before a record is written.
    EXPECT_EQ(FatalErrorOf([&] { FieldWriter writer(c.name); }), c.error)
        << c.name;
  }
  EXPECT_EQ(ReadBytes("READONLY.DAT"), "keep");
  EXPECT_EQ(ModeBits("READONLY.DAT"), 0444u);
  EXPECT_EQ(dir.Entries(),
            (std::set<std::string>{"FOLDER.DAT", "READONLY.DAT"}));
}

TEST(FieldWriterTest, UnclosedWriterIsAbandoned) {
  ScratchDir dir;
  WriteBytes("KEEP.DAT", "old content\r\n");
  {
    // The block ends without Close, so the destructor has to discard the unfinished output before
    // the checks below.
    FieldWriter writer("KEEP.DAT");
    // More than the writer keeps in memory, so part of it reached the disk.
    const std::vector<std::string> big = {std::string(200'000, 'n')};
    writer.WriteRecord(big);
  }
  EXPECT_EQ(ReadBytes("KEEP.DAT"), "old content\r\n");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"KEEP.DAT"}));
}

// Runs `action` in a child process whose files may grow to `limit` bytes
// at most, and gives the error number it stopped with (0: none).
template <typename Action>
int ErrorWithFileSizeLimit(rlim_t limit, Action action) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // By default this signal ends the process at the first write past the limit. Ignored, it lets
    // the write fail with an error that the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit rl = {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    ::_exit(FatalErrorOf(action));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // -1 stands for a child ended by a signal, so a crash is not mistaken for an error number.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FieldWriterTest, DiskFullKeepsTheOldFile) {
  ScratchDir dir;
  WriteBytes("FULL.DAT", "\"old\"\r\n");
  // Both sizes exceed the limit of 1,000 bytes. The larger one is more than the writer keeps in
  // memory, so it reaches the disk during WriteRecord; the smaller may not do so before Close.
  for (std::size_t size : {std::size_t{5000}, std::size_t{500'000}}) {
    const int error = ErrorWithFileSizeLimit(1000, [size] {
      FieldWriter writer("FULL.DAT");
      const std::vector<std::string> record = {std::string(size, 'f')};
      writer.WriteRecord(record);
      writer.Close();
    });
    EXPECT_EQ(error, error::kDiskFull) << size;
    EXPECT_EQ(ReadBytes("FULL.DAT"), "\"old\"\r\n");
    // The child works in the same directory, so a temporary file it failed to remove would appear
    // here.
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"FULL.DAT"}));
  }
}

}  // namespace
}  // namespace ravinelo

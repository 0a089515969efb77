#include "runtime/field_reader.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/host.h"
#include "runtime/stops.h"
#include "support/scratch_dir.h"
#include "sys/signals.h"

namespace ravinelo {
namespace {

using testing::FatalErrorOf;
using testing::ScratchDir;
using testing::WriteBytes;

using namespace std::string_literals;

struct TextCase {
  const char* label;
  std::string bytes;
  std::vector<std::string> fields;  // what ReadField gives, in order
  bool at_end_after;                // AtEnd after the last of them
};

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

class TextFieldTest : public ::testing::TestWithParam<TextCase> {
 protected:
  ScratchDir dir_;
};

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
  EXPECT_EQ(reader.AtEnd(), c.at_end_after);
  // Nothing but spaces is left: every further read stops with 62.
  EXPECT_EQ(FatalErrorOf([&] { reader.ReadField(); }), error::kInputPastEnd);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(FatalErrorOf([&] { reader.ReadField(); }), error::kInputPastEnd);
  reader.Close();
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFieldTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) {
                           std::string name;
                           for (char ch : std::string(info.param.label)) {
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
  auto add_quoted = [&](const std::string& text, const char* after) {
    bytes += '"' + text + '"' + after;
    expected.push_back(text);
  };
  add_quoted(std::string(30000, 'q'), ",");
  add_quoted(std::string(30000, 'r'), ",");
  // A CR as the last byte of one read and its LF as the first of the next.
  const std::string plain(65535 - bytes.size(), 'p');
  bytes += plain + "\r\n";
  expected.push_back(plain);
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
  EXPECT_TRUE(reader.AtEnd());
}

// Records read 40 fields at a time, as a name file is loaded: short quoted
// fields at every offset of the reader's buffer and across its refills,
// mixed with spaces before the quote, NUL bytes inside, unquoted texts and a
// lone CR as line end.
TEST(FieldReaderTest, RecordsOfShortFieldsInGroups) {
  ScratchDir dir;
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; bytes.size() < 300'000; ++i) {
    const int length = i * 7 % 71;
    std::string text(length, static_cast<char>('A' + i % 26));
    switch (i % 97) {
      case 5:
        bytes += "  \"" + text + '"';
        break;
      case 11:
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
    if (i % 40 == 39) {
      bytes += i % 3 == 0 ? "\r" : "\r\n";
    } else {
      bytes += ',';
    }
  }
  expected.resize(expected.size() / 40 * 40);
  bytes.resize(bytes.rfind('\r') + 1);
  WriteBytes("RECORDS.DAT", bytes);

  FieldReader reader("RECORDS.DAT");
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
  // Error 5 at 32,767 kept bytes; a quoted field counts its opening quote,
  // dropped NUL and LF bytes do not count.
  struct Case {
    std::string bytes;
    int error;
  };
  const std::string pad = std::string(40'000, ' ');  // spaces are skipped
  const Case cases[] = {
      {"\"" + std::string(32765, 'q') + "\"", 0},
      {"\"" + std::string(32766, 'q') + "\"", error::kIllegalFunctionCall},
      {"\"" + std::string(32766, 'q'), error::kIllegalFunctionCall},
      {pad + std::string(32766, 'u') + "\r\n", 0},
      {pad + std::string(32767, 'u') + "\r\n", error::kIllegalFunctionCall},
      {std::string(32767, '\n') + std::string(100, 'u'), 0},  // LFs dropped
      {"\"" + std::string(100, '\0') + "q\"", 0},             // NULs dropped
      {"\"" + std::string(32'765, '\0') + "q\"", 0},
      // 32,765 kept bytes and two NULs: 32,766 with the quote.
      {"\"" + std::string(16'000, 'q') + '\0' + std::string(16'765, 'q') +
           '\0' + "\"",
       0},
      {"\"" + std::string(16'000, 'q') + '\0' + std::string(16'766, 'q') +
           '\0' + "\"",
       error::kIllegalFunctionCall},
      {std::string(100'000, '\0') + "u", 0},
      {std::string(32'766, 'u') + std::string(10, '\0') + "u",
       error::kIllegalFunctionCall},
      {std::string(1'000'000, 'u'), error::kIllegalFunctionCall},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    WriteBytes("LONG.DAT", c.bytes);
    FieldReader reader("LONG.DAT");
    std::string text;
    EXPECT_EQ(FatalErrorOf([&] { text = reader.ReadField(); }), c.error)
        << c.bytes.size();
    if (c.error == 0) {
      EXPECT_LT(text.size(), kFieldByteLimit);
    }
  }
}

// ---- Opening ----

TEST(FieldReaderTest, OpeningFailures) {
  ScratchDir dir;
  std::filesystem::create_directory("FOLDER.DAT");
  struct Case {
    const char* name;
    int error;
  };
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
  FieldReader reader("HORSES1.DAT");
  EXPECT_EQ(reader.ReadField(), "x");
}

// An end asked for by a signal stops a long read before its next block,
// through the signal stop.
TEST(FieldReaderTest, EndAskedForStopsBeforeTheNextBlock) {
  ScratchDir dir;
  WriteBytes("LONG.DAT", "\"ab\",\"cd\",\"ef\"\r\n");
  InstallSignalHandlers();
  FieldReader reader("LONG.DAT", 5);
  EXPECT_EQ(reader.ReadField(), "ab");
  NoteEnd(SIGTERM);
  int stopped_by = 0;
  try {
    reader.ReadField();
  } catch (const SignalStop& stop) {
    stopped_by = stop.signal_number;
  }
  RemoveSignalHandlers();
  EXPECT_EQ(stopped_by, SIGTERM);
}

}  // namespace
}  // namespace ravinelo

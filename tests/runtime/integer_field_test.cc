/*
 * Checks how FieldReader turns the bytes of a file into 16-bit integers. Each case writes its
 * bytes into a scratch folder, opens a new reader on them and compares the values read, or the
 * error number that FatalErrorOf catches from the read. Single fields come first, then separators
 * between fields, then a long file read to its end.
 */
#include "runtime/integer_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/field_reader.h"
#include "runtime/stops.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::FatalErrorOf;
using testing::ScratchDir;
using testing::WriteBytes;

using namespace std::string_literals;

struct IntegerCase {
  // A std::string, so that the case with a zero byte keeps what follows it.
  std::string bytes;
  int value;  // when error == 0
  int error;
};

// Halves round to the even neighbour, and the range is checked after rounding: -32768.5 becomes
// -32768 and fits, while 32767.5 becomes 32768 and overflows. Hex and octal give a 16-bit pattern,
// so &HFFFF is -1.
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
    {"1.5\t%", 0, error::kTypeMismatch},  // a tab inside a number is skipped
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
    // Outside the 16-bit range, so a value that was never assigned matches no case.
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
  // Tabs and a lone \n are skipped inside a number, so "1\t2,3\n4" gives 12 and 34. A comma splits
  // even between quotes.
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
    EXPECT_EQ(values, c.values) << c.bytes;
    // AtEnd is true by now, so one more read must stop instead of giving 0.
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
  for (int i = 0; i < 768; ++i) ASSERT_EQ(reader.ReadIntegerField(), i % 64);
  // The last \r\n ends number 768 and does not begin an empty field after it.
  EXPECT_EQ(FatalErrorOf([&] { reader.ReadIntegerField(); }),
            error::kInputPastEnd);
}

}  // namespace
}  // namespace ravinelo

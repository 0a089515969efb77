// Splitting an AskText reply into its field and converting an AskNumber
// reply, case by case.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/console_numbers.h"

namespace ravinelo {
namespace {

using Status = NumberConversion::Status;

struct ConversionCase {
  std::string reply;
  Status status;
  // Left out for the failing cases, where it is not compared.
  float value = 0;
};

class ConvertReplyNumberTest : public ::testing::TestWithParam<ConversionCase> {
};

// Compares floats exactly, with no tolerance, so a conversion that rounds to a neighbouring float
// fails.
TEST_P(ConvertReplyNumberTest, Converts) {
  const ConversionCase& c = GetParam();
  const NumberConversion result = ConvertReplyNumber(c.reply);
  EXPECT_EQ(result.status, c.status);
  if (c.status == Status::kAccepted) {
    EXPECT_EQ(result.value, c.value);
  }
}

// Blanks are skipped even inside a number, so " - 1 . 5 e + 1 " is -15, and missing digits count
// as zero. 16777217 lies halfway between two floats and becomes the even one, 16777216. Too small
// a value becomes 0 without an error, and a zero stays zero under any exponent. In "1e40x" the
// overflow wins over the stray letter.
INSTANTIATE_TEST_SUITE_P(
    Decimal, ConvertReplyNumberTest,
    ::testing::Values(
        ConversionCase{"", Status::kAccepted, 0},
        ConversionCase{"   ", Status::kAccepted, 0},
        ConversionCase{"-", Status::kAccepted, 0},
        ConversionCase{".", Status::kAccepted, 0},
        ConversionCase{".5", Status::kAccepted, 0.5f},
        ConversionCase{"5.", Status::kAccepted, 5},
        ConversionCase{"-2.5", Status::kAccepted, -2.5f},
        ConversionCase{" - 1 . 5 e + 1 ", Status::kAccepted, -15},
        ConversionCase{"7 8", Status::kAccepted, 78},
        ConversionCase{"1.5E+1", Status::kAccepted, 15},
        ConversionCase{"25e-1", Status::kAccepted, 2.5f},
        ConversionCase{"1D2", Status::kAccepted, 100},
        ConversionCase{"1d-2", Status::kAccepted, 0.01f},
        ConversionCase{"7e", Status::kAccepted, 7},
        ConversionCase{"0.1", Status::kAccepted, 0.1f},
        ConversionCase{"16777217", Status::kAccepted, 16777216},
        ConversionCase{"3.4028235e38", Status::kAccepted, 3.4028235e38f},
        ConversionCase{"3.4028236e38", Status::kOverflow},
        ConversionCase{"-1e39", Status::kOverflow},
        ConversionCase{"1e99999999999999999999", Status::kOverflow},
        ConversionCase{"0e99999999999999999999", Status::kAccepted, 0},
        ConversionCase{"1e-50", Status::kAccepted, 0},
        ConversionCase{"1e-99999999999999999999", Status::kAccepted, 0},
        ConversionCase{"0000000000000000000000000000000000000000001",
                       Status::kAccepted, 1},
        ConversionCase{"1.2.3", Status::kRejected},
        ConversionCase{"+-7", Status::kRejected},
        ConversionCase{"7x", Status::kRejected},
        ConversionCase{"1,", Status::kRejected},
        ConversionCase{",", Status::kRejected},
        ConversionCase{"\"7\"", Status::kRejected},
        ConversionCase{"1e40x", Status::kOverflow}));

// Up to 16 significant bits are read as a signed 16-bit number, so &H8000 is 32768 - 65536 =
// -32768. Longer values are read as signed 32-bit ones, so &H10000 is 65536 and &HFFFFFFFF is -1.
// Leading zeros do not widen a number. Without a letter the digits are octal: &17 is 8 + 7 = 15.
// Blanks may surround the number but not split it.
INSTANTIATE_TEST_SUITE_P(
    Radix, ConvertReplyNumberTest,
    ::testing::Values(
        ConversionCase{"&H7F", Status::kAccepted, 127},
        ConversionCase{"&hff", Status::kAccepted, 255},
        ConversionCase{"  &H7  ", Status::kAccepted, 7},
        ConversionCase{"&H7FFF", Status::kAccepted, 32767},
        ConversionCase{"&H8000", Status::kAccepted, -32768},
        ConversionCase{"&HFFFF", Status::kAccepted, -1},
        ConversionCase{"&H10000", Status::kAccepted, 65536},
        ConversionCase{"&HFFFFFFFF", Status::kAccepted, -1},
        ConversionCase{"&H80000000", Status::kAccepted, -2147483648.0f},
        ConversionCase{"&H000000000000FFFF", Status::kAccepted, -1},
        ConversionCase{"&H100000000", Status::kOverflow},
        ConversionCase{"&O17", Status::kAccepted, 15},
        ConversionCase{"&o17", Status::kAccepted, 15},
        ConversionCase{"&17", Status::kAccepted, 15},
        ConversionCase{"&O177777", Status::kAccepted, -1},
        ConversionCase{"&", Status::kAccepted, 0},
        ConversionCase{"&H", Status::kAccepted, 0},
        ConversionCase{"&O8", Status::kRejected},
        ConversionCase{"&H 7", Status::kRejected},
        ConversionCase{"&HG", Status::kRejected},
        ConversionCase{"-&H7", Status::kRejected}));

// The marks % and & ask for an integer in form as well as in value, so 7.0% and 7e0% are
// mismatches. Their ranges are 16 and 32 bits signed. 2147483647& is in range, but the float
// result rounds up to 2147483648. In &H7& the first & opens the radix form and the last is the
// mark.
INSTANTIATE_TEST_SUITE_P(
    TypeMarks, ConvertReplyNumberTest,
    ::testing::Values(
        ConversionCase{"7!", Status::kAccepted, 7},
        ConversionCase{"7.5#", Status::kAccepted, 7.5f},
        ConversionCase{"7 %", Status::kAccepted, 7},
        ConversionCase{"32767%", Status::kAccepted, 32767},
        ConversionCase{"-32768%", Status::kAccepted, -32768},
        ConversionCase{"32768%", Status::kTypeMismatch},
        ConversionCase{"7.0%", Status::kTypeMismatch},
        ConversionCase{"7e0%", Status::kTypeMismatch},
        ConversionCase{"&HFFFF%", Status::kAccepted, -1},
        ConversionCase{"&H10000%", Status::kTypeMismatch},
        ConversionCase{"2147483647&", Status::kAccepted, 2147483648.0f},
        ConversionCase{"-2147483648&", Status::kAccepted, -2147483648.0f},
        ConversionCase{"2147483648&", Status::kTypeMismatch},
        ConversionCase{"7.5&", Status::kTypeMismatch},
        ConversionCase{"&H7&", Status::kAccepted, 7},
        ConversionCase{"1e40!", Status::kOverflow},
        ConversionCase{"1e40#", Status::kOverflow},
        ConversionCase{"7%x", Status::kRejected},
        ConversionCase{"7!!", Status::kRejected},
        ConversionCase{"7%,8", Status::kRejected}));

struct SplitCase {
  std::string reply;
  // No value means that the reply is not one single field; an empty string is a valid, empty
  // field.
  std::optional<std::string> field;
};

class SplitReplyFieldTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitReplyFieldTest, Splits) {
  EXPECT_EQ(SplitReplyField(GetParam().reply), GetParam().field);
}

// Blanks around a field are dropped and those inside it kept. A quote counts only as the first
// character: there it protects commas and may stay unclosed, while in a"b"c the quotes are plain
// text. After the closing quote nothing but blanks may follow, so a doubled quote does not stand
// for one quote and the reply fails. A comma outside quotes also fails, even with nothing after
// it.
INSTANTIATE_TEST_SUITE_P(
    Replies, SplitReplyFieldTest,
    ::testing::Values(
        SplitCase{"", ""}, SplitCase{"    ", ""}, SplitCase{"abc", "abc"},
        SplitCase{"a b  c  ", "a b  c"}, SplitCase{"  \"a b\"  ", "a b"},
        SplitCase{"\"\"", ""}, SplitCase{"\"", ""}, SplitCase{"\"a,b", "a,b"},
        SplitCase{"a\"b\"c", "a\"b\"c"}, SplitCase{"\"a\",b", std::nullopt},
        SplitCase{"\"a\"\"", std::nullopt}, SplitCase{"a ,", std::nullopt},
        SplitCase{",", std::nullopt},
        SplitCase{"\x01\x84 \xFF", "\x01\x84 \xFF"}));

}  // namespace
}  // namespace ravinelo

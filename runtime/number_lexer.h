// The written form of a number, shared by the integer fields of files and
// the console's number replies: "&H" hexadecimal, "&O" or "&" octal, or
// decimal with an optional sign, point and exponent (E or D, either case).
// The lexer only finds the number's parts; each user sets its own limits and
// reads the type mark that may follow.
#ifndef RAVINELO_RUNTIME_NUMBER_LEXER_H_
#define RAVINELO_RUNTIME_NUMBER_LEXER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravinelo {

struct LexedNumber {
  // Values are saturated here, far beyond every limit that a user checks.
  static constexpr std::int64_t kSaturation = std::int64_t{1} << 40;

  bool radix = false;       // the "&" forms; otherwise decimal
  bool any_digits = false;  // a digit before the exponent, or after the "&"
  bool negative = false;
  bool point = false;
  bool exponent_mark = false;
  // The radix forms: the digits' value, saturated.
  std::uint64_t radix_value = 0;
  // The decimal form: its value is `digits` times ten to `power`.
  std::string digits;  // the significant digits, leading zeros dropped
  std::int64_t power = 0;
  // Where the number ends: after its last character, and in the decimal
  // form after the skipped bytes that follow it as well.
  std::size_t end = 0;

  // Written without point or exponent (the radix forms always are).
  bool Whole() const { return radix || (!point && !exponent_mark); }
  // A whole decimal number's value, saturated, with its sign.
  std::int64_t WholeValue() const;
  // The decimal value as text for strtod or strtof, with no decimal point,
  // so that no locale can change its meaning: "0" for no digits.
  std::string DecimalText() const;
};

// Reads the number that starts at `start` of `text`. In the decimal form the
// bytes in `skipped` are passed over before and between its characters
// (spaces in a reply, tabs and LFs in a field); the radix forms take their
// digits directly after the "&" and its letter.
LexedNumber LexNumber(std::string_view text, std::size_t start,
                      std::string_view skipped);

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_NUMBER_LEXER_H_

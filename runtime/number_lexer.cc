/*
 * Splits a number's text into its parts without judging whether the value fits. LexNumber picks
 * the radix or the decimal branch by the first byte; either one fills the same LexedNumber and
 * leaves in end the index from which the caller reads on. Decimal digits stay text, so DecimalText
 * passes them on unrounded.
 */
#include "runtime/number_lexer.h"

#include <algorithm>

namespace ravinelo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of `c` as a digit of `radix`, or -1.
int DigitValue(char c, int radix) {
  int value = -1;
  if (IsDigit(c)) {
    value = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  }
  return value < radix ? value : -1;
}

void LexRadix(std::string_view text, std::size_t i, LexedNumber& number) {
  number.radix = true;
  int radix = 8;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    radix = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  for (int digit; i < text.size() && (digit = DigitValue(text[i], radix)) >= 0;
       ++i) {
    number.any_digits = true;
    // Capped at each digit, so the next multiplication starts from at most 2^40 and cannot
    // overflow 64 bits.
    number.radix_value = std::min<std::uint64_t>(
        number.radix_value * radix + digit, LexedNumber::kSaturation);
  }
  number.end = i;
}

void LexDecimal(std::string_view text, std::size_t i, std::string_view skipped,
                LexedNumber& number) {
  const auto skip = [&] {
    while (i < text.size() && skipped.find(text[i]) != std::string_view::npos) {
      ++i;
    }
  };
  // Skips even when the test then fails, which is how end comes to lie past trailing skipped
  // bytes.
  const auto at = [&](auto accept) {
    skip();
    return i < text.size() && accept(text[i]);
  };
  const auto sign = [](char c) { return c == '+' || c == '-'; };

  if (at(sign)) number.negative = text[i++] == '-';
  std::int64_t fraction_digits = 0;
  for (;;) {
    if (at(IsDigit)) {
      number.any_digits = true;
      // A zero dropped here still counts as a fraction digit below: 0.05 gives digits 5 and power
      // -2.
      if (!number.digits.empty() || text[i] != '0') number.digits += text[i];
      if (number.point) ++fraction_digits;
      ++i;
    } else if (!number.point && at([](char c) { return c == '.'; })) {
      number.point = true;
      ++i;
    } else {
      break;
    }
  }
  std::int64_t exponent = 0;
  // A mark without digits after it leaves the exponent 0, so 1E has the value 1 but is not Whole.
  if (at([](char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; })) {
    number.exponent_mark = true;
    ++i;
    bool negative_exponent = false;
    if (at(sign)) negative_exponent = text[i++] == '-';
    for (; at(IsDigit); ++i) {
      exponent =
          std::min(exponent * 10 + (text[i] - '0'), LexedNumber::kSaturation);
    }
    if (negative_exponent) exponent = -exponent;
  }
  // 1.25E3 has digits 125 and two fraction digits, so the power is 3 - 2 = 1, which makes 1250.
  number.power = exponent - fraction_digits;
  number.end = i;
}

}  // namespace

std::int64_t LexedNumber::WholeValue() const {
  std::int64_t value = 0;
  for (char c : digits) value = std::min(value * 10 + (c - '0'), kSaturation);
  return negative ? -value : value;
}

std::string LexedNumber::DecimalText() const {
  // Zeros leave digits empty too, so -0.0 ends here and loses its sign.
  if (digits.empty()) return "0";
  return (negative ? "-" : "") + digits + "e" + std::to_string(power);
}

LexedNumber LexNumber(std::string_view text, std::size_t start,
                      std::string_view skipped) {
  LexedNumber number;
  if (start < text.size() && text[start] == '&') {
    LexRadix(text, start + 1, number);
  } else {
    LexDecimal(text, start, skipped, number);
  }
  return number;
}

}  // namespace ravinelo

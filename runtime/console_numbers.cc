/*
 * Prints single-precision numbers in the console's form and reads replies back as one text field
 * or one number. The functions keep no state, and the three public ones do not call each other.
 * Printing works on the digits of the exact decimal expansion and does its own rounding; number
 * reading lets LexNumber find the number, then checks the type mark, the range and finally what is
 * left of the reply.
 */
#include "runtime/console_numbers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "runtime/number_lexer.h"

namespace ravinelo {
namespace {

constexpr int kSignificantDigits = 7;

// Spaces are the only blanks a reply knows.
std::size_t SkipSpaces(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  // Equals text.size() when only spaces were left, which is how callers test for the end of the
  // reply.
  return i;
}

}  // namespace

std::string FormatConsoleNumber(float value) {
  // NaN and negative zero do not compare below zero, so both get the space.
  std::string text = value < 0 ? "-" : " ";
  if (std::isnan(value)) return text + "NaN";
  if (std::isinf(value)) return text + "Inf";
  if (value == 0) return text + "0";

  // The exact decimal expansion of a float has at most 112 significant
  // digits, so this prints every digit without rounding.
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%.120e",
                std::fabs(static_cast<double>(value)));
  const std::string_view printed(buffer);
  const std::size_t e_at = printed.find('e');
  // Position 1 holds the decimal separator and is skipped; the point is implied after the first
  // digit.
  std::string digits = std::string(1, printed[0]);
  digits += printed.substr(2, e_at - 2);
  int power = std::atoi(buffer + e_at + 1);  // power of ten of the first digit

  // Cut to 7 significant digits, rounding half up on the first digit cut.
  const bool round_up = digits[kSignificantDigits] >= '5';
  digits.resize(kSignificantDigits);
  if (round_up) {
    int k = kSignificantDigits - 1;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    // All seven digits were 9. The float nearest 1E+11 is 99999997952: its digits carry over to
    // 1000000 and the power goes from 10 to 11.
    if (k < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++power;
    } else {
      ++digits[k];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const int n = static_cast<int>(digits.size());
  const int last_power = power - (n - 1);
  // When positive, n + last_power is the number of digits before the point. Plain form allows at
  // most seven there and none beyond the seventh decimal: 0.01234567 ends at power -8 and prints
  // as 1.234567E-02.
  if (last_power >= -7 && last_power <= 7 && n + last_power <= 7) {
    // 0.05 gets one zero after the point; 1200 has digits 12 and gets two zeros back; 12.5 is
    // split after two digits.
    if (power < 0) {
      text += '.';
      text.append(-power - 1, '0');
      text += digits;
    } else if (power + 1 >= n) {
      text += digits;
      text.append(power + 1 - n, '0');
    } else {
      text += digits.substr(0, power + 1);
      text += '.';
      text += digits.substr(power + 1);
    }
    return text;
  }
  text += digits[0];
  if (n > 1) {
    text += '.';
    text += digits.substr(1);
  }
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", power < 0 ? '-' : '+',
                std::abs(power));
  return text + exponent;
}

std::optional<std::string> SplitReplyField(std::string_view reply) {
  const std::size_t start = SkipSpaces(reply, 0);
  if (start == reply.size()) return std::string();
  if (reply[start] == '"') {
    const std::size_t close = reply.find('"', start + 1);
    // An unclosed quote takes the rest, trailing spaces included.
    if (close == std::string_view::npos) {
      return std::string(reply.substr(start + 1));
    }
    if (SkipSpaces(reply, close + 1) != reply.size()) return std::nullopt;
    return std::string(reply.substr(start + 1, close - start - 1));
  }
  if (reply.find(',', start) != std::string_view::npos) return std::nullopt;
  const std::size_t end = reply.find_last_not_of(' ') + 1;
  return std::string(reply.substr(start, end - start));
}

NumberConversion ConvertReplyNumber(std::string_view reply) {
  using Status = NumberConversion::Status;
  // Spaces anywhere inside a decimal number are ignored.
  const LexedNumber number = LexNumber(reply, SkipSpaces(reply, 0), " ");

  NumberConversion result;
  // The radix forms give a 16-bit pattern up to 0xFFFF, a 32-bit one above.
  if (number.radix && number.radix_value > 0xFFFFFFFFu) {
    result.status = Status::kOverflow;
    return result;
  }
  std::int64_t whole_value = 0;
  if (number.radix) {
    // The sign bit of the chosen width counts: &HFFFF gives -1, while &H10000 gives 65536.
    whole_value =
        number.radix_value <= 0xFFFF
            ? std::int64_t{static_cast<std::int16_t>(number.radix_value)}
            : std::int64_t{static_cast<std::int32_t>(number.radix_value)};
  } else if (number.Whole()) {
    whole_value = number.WholeValue();
  }
  std::size_t i = SkipSpaces(reply, number.end);
  const char mark = i < reply.size() ? reply[i] : '\0';
  if (mark == '!' || mark == '#' || mark == '%' || mark == '&') ++i;
  // 40000% is a mismatch even with a comma behind it, as the remainder is checked last.
  if (mark == '%' &&
      !(number.Whole() && whole_value >= -32768 && whole_value <= 32767)) {
    result.status = Status::kTypeMismatch;
    return result;
  }
  if (mark == '&' && !(number.Whole() && whole_value >= INT32_MIN &&
                       whole_value <= INT32_MAX)) {
    result.status = Status::kTypeMismatch;
    return result;
  }
  float value = 0;
  if (!number.radix) {
    // Read without a decimal point, so that no locale changes its meaning.
    value = std::strtof(number.DecimalText().c_str(), nullptr);
    if (std::isinf(value)) {
      result.status = Status::kOverflow;
      return result;
    }
  } else {
    value = static_cast<float>(whole_value);
  }
  if (SkipSpaces(reply, i) != reply.size()) return result;  // kRejected
  result.status = Status::kAccepted;
  result.value = value == 0 ? 0.0f : value;  // no negative zero
  return result;
}

}  // namespace ravinelo

/*
 * Turns the number LexNumber finds at the start of a field into a 16-bit value, reading the
 * character after it as a type mark. Marks are checked before the range, so &H10000% stops with
 * kTypeMismatch although &H10000 alone stops with kOverflow.
 */
#include "runtime/integer_field.h"

#include <cmath>
#include <string>

#include "runtime/number_lexer.h"
#include "runtime/stops.h"
#include "sys/c_numbers.h"

namespace ravinelo {

std::int16_t ParseIntegerField(std::string_view bytes,
                               const std::source_location& where) {
  const std::size_t start = bytes.find_first_not_of(" \t\n");
  // Tabs and LFs between the characters of a decimal number are skipped.
  const LexedNumber number = LexNumber(
      bytes, start == std::string_view::npos ? bytes.size() : start, "\t\n");
  const char mark = number.end < bytes.size() ? bytes[number.end] : '\0';

  if (number.radix) {
    // A 16-bit pattern.
    const bool too_large = number.radix_value > 0xFFFF;
    if (mark == '%' && (!number.any_digits || too_large)) {
      FatalError(error::kTypeMismatch, where);
    }
    if (too_large) FatalError(error::kOverflow, where);
    // The bits are kept and the top one becomes the sign: &HFFFF gives -1, &H8000 gives -32768.
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(number.radix_value));
  }

  const double value =
      number.any_digits ? ParseCDouble(number.DecimalText()) : 0.0;
  const bool whole_in_range = number.any_digits && number.Whole() &&
                              value >= -32768.0 && value <= 32767.0;
  if (mark == '%' && !whole_in_range) FatalError(error::kTypeMismatch, where);
  if (mark == '&' && !number.Whole()) FatalError(error::kTypeMismatch, where);
  if (!std::isfinite(value)) FatalError(error::kOverflow, where);
  // Round half to even (the default rounding mode).
  const double rounded = std::nearbyint(value);
  // Tested after rounding: 32767.5 becomes 32768 and overflows, while -32768.5 becomes the even
  // -32768 and passes.
  if (rounded < -32768.0 || rounded > 32767.0) {
    FatalError(error::kOverflow, where);
  }
  return static_cast<std::int16_t>(rounded);
}

}  // namespace ravinelo

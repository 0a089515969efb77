#include "runtime/integer_field.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/stops.h"

namespace ravinelo {
namespace {

bool IsDigitIn(char c, int base) {
  if (c >= '0' && c <= '7') return true;
  if (base == 8) return false;
  if (c == '8' || c == '9') return true;
  return base == 16 && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool IsDecimalDigit(int c) { return c >= '0' && c <= '9'; }

// strtod in the "C" locale, whatever the program's locale says the decimal
// point is.
double ParseDouble(const std::string& number) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(number.c_str(), nullptr, c_locale);
}

}  // namespace

std::int16_t ParseIntegerField(std::string_view bytes,
                               const std::source_location& where) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n')) {
    ++i;
  }
  bool has_digits = false;
  if (i < n && bytes[i] == '&') {
    // Hexadecimal or octal: a 16-bit pattern.
    ++i;
    int base = 8;
    if (i < n && (bytes[i] == 'H' || bytes[i] == 'h')) {
      base = 16;
      ++i;
    } else if (i < n && (bytes[i] == 'O' || bytes[i] == 'o')) {
      ++i;
    }
    std::uint32_t value = 0;
    bool too_large = false;
    for (; i < n && IsDigitIn(bytes[i], base); ++i) {
      has_digits = true;
      value = value * base + DigitValue(bytes[i]);
      if (value > 0xFFFF) {
        too_large = true;
        value = 0xFFFF;
      }
    }
    if (i < n && bytes[i] == '%' && (!has_digits || too_large)) {
      FatalError(error::kTypeMismatch, where);
    }
    if (too_large) FatalError(error::kOverflow, where);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  }

  // Decimal: tabs and LFs between its characters are skipped.
  auto next = [&]() -> int {
    while (i < n && (bytes[i] == '\t' || bytes[i] == '\n')) ++i;
    return i < n ? static_cast<unsigned char>(bytes[i]) : -1;
  };
  std::string number;
  bool has_point = false;
  bool has_exponent = false;
  int c = next();
  if (c == '+' || c == '-') {
    number += static_cast<char>(c);
    ++i;
  }
  for (c = next(); IsDecimalDigit(c); ++i, c = next()) {
    number += static_cast<char>(c);
    has_digits = true;
  }
  if (c == '.') {
    has_point = true;
    number += '.';
    ++i;
    for (c = next(); IsDecimalDigit(c); ++i, c = next()) {
      number += static_cast<char>(c);
      has_digits = true;
    }
  }
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    has_exponent = true;
    number += 'e';
    ++i;
    c = next();
    if (c == '+' || c == '-') {
      number += static_cast<char>(c);
      ++i;
    }
    for (c = next(); IsDecimalDigit(c); ++i, c = next()) {
      number += static_cast<char>(c);
    }
  }
  const double value = has_digits ? ParseDouble(number) : 0.0;
  const bool whole_in_range = has_digits && !has_point && !has_exponent &&
                              value >= -32768.0 && value <= 32767.0;
  if (c == '%' && !whole_in_range) FatalError(error::kTypeMismatch, where);
  if (c == '&' && (has_point || has_exponent)) {
    FatalError(error::kTypeMismatch, where);
  }
  if (!std::isfinite(value)) FatalError(error::kOverflow, where);
  // Round half to even (the default rounding mode).
  const double rounded = std::nearbyint(value);
  if (rounded < -32768.0 || rounded > 32767.0) {
    FatalError(error::kOverflow, where);
  }
  return static_cast<std::int16_t>(rounded);
}

}  // namespace ravinelo

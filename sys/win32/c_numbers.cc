/*
 * Reads a double under a "C" locale made once, whatever locale is set.
 */
#include "sys/c_numbers.h"

#include <locale.h>
#include <stdlib.h>

namespace ravinelo {

double ParseCDouble(const std::string& text) {
  static const _locale_t c_locale = _create_locale(LC_ALL, "C");
  return _strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace ravinelo

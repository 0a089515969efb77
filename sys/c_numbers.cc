#include "sys/c_numbers.h"

#include <locale.h>
#include <stdlib.h>

namespace ravinelo {

double ParseCDouble(const std::string& text) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace ravinelo

// Numbers read as the "C" locale writes them, whatever the program's locale
// (a decimal point, never a comma).
#ifndef RAVINELO_SYS_C_NUMBERS_H_
#define RAVINELO_SYS_C_NUMBERS_H_

#include <string>

namespace ravinelo {

// The number that `text` starts with, as strtod reads it in the "C" locale:
// correctly rounded, an infinity where it overflows, 0 where nothing of it
// is a number.
double ParseCDouble(const std::string& text);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_C_NUMBERS_H_

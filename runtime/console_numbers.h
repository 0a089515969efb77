// The console's numbers: the form in which it prints a number, and the
// reading of a reply into its one text field or its one number.
#ifndef RAVINELO_RUNTIME_CONSOLE_NUMBERS_H_
#define RAVINELO_RUNTIME_CONSOLE_NUMBERS_H_

#include <optional>
#include <string>
#include <string_view>

namespace ravinelo {

// The console number form of `value`: sign place and digits, without the
// trailing space that PrintNumber adds (1 gives " 1", -2 gives "-2", 0.5
// gives " .5", 12345678 gives " 1.234568E+07").
std::string FormatConsoleNumber(float value);

// Splits an AskText reply into its one field; nullopt when the reply must be
// asked again (a second field, or bytes after a closing quote).
std::optional<std::string> SplitReplyField(std::string_view reply);

// Converts an AskNumber reply. kRejected: not exactly one number (a comma,
// or any other byte after the number); kOverflow: beyond the single-precision
// range, and an "&H" or "&O" number of more than 32 bits; kTypeMismatch: a
// "%" or "&" type mark the number does not allow. A conversion error inside
// the number is reported before what follows it is looked at.
struct NumberConversion {
  enum class Status { kAccepted, kRejected, kOverflow, kTypeMismatch };
  Status status = Status::kRejected;
  float value = 0;
};
NumberConversion ConvertReplyNumber(std::string_view reply);

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_CONSOLE_NUMBERS_H_

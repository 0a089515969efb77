// The number that the bytes of an integer field stand for: decimal with an
// optional point and exponent, rounded half to even, or a 16-bit pattern in
// hexadecimal (&H) or octal (& or &O), with an optional type suffix.
#ifndef RAVINELO_RUNTIME_INTEGER_FIELD_H_
#define RAVINELO_RUNTIME_INTEGER_FIELD_H_

#include <cstdint>
#include <source_location>
#include <string_view>

namespace ravinelo {

// The number at the start of `bytes`; what follows it is ignored. A value
// outside -32768 to 32767 stops with 6, a type suffix that the number does
// not fit with 13. No digits at all give 0.
std::int16_t ParseIntegerField(std::string_view bytes,
                               const std::source_location& where);

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_INTEGER_FIELD_H_

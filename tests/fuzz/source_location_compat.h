// Included first in every file of the fuzz build. clang 14 lacks the builtin
// that libstdc++ 12's std::source_location needs, so there the header is
// empty; the older std::experimental::source_location stands in for it.
#ifndef RAVINELO_TESTS_FUZZ_SOURCE_LOCATION_COMPAT_H_
#define RAVINELO_TESTS_FUZZ_SOURCE_LOCATION_COMPAT_H_

#include <version>

#if !defined(__cpp_lib_source_location)
#include <experimental/source_location>
namespace std {
using source_location = experimental::source_location;
}  // namespace std
#endif

#endif  // RAVINELO_TESTS_FUZZ_SOURCE_LOCATION_COMPAT_H_

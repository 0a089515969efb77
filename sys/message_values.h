// The values put into a message's text, the same on every system.
#ifndef RAVINELO_SYS_MESSAGE_VALUES_H_
#define RAVINELO_SYS_MESSAGE_VALUES_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace ravinelo {

// `pattern` with each {N} (N from 1) replaced by values[N - 1]; a {N}
// without a value stays as it is.
std::string FillValues(std::string_view pattern,
                       std::initializer_list<std::string_view> values);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_MESSAGE_VALUES_H_

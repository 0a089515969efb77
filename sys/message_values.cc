/*
 * Builds a message by copying its pattern byte by byte, putting values in place of numbered
 * markers.
 */
#include "sys/message_values.h"

namespace ravinelo {

std::string FillValues(std::string_view pattern,
                       std::initializer_list<std::string_view> values) {
  std::string text;
  text.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const std::size_t close = pattern.find('}', i);
    // Only one digit from 1 to 9 makes a marker; "{10}" is copied as it stands.
    if (pattern[i] == '{' && close != std::string_view::npos &&
        close == i + 2 && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (n < values.size()) {
        text += values.begin()[n];
        i = close;
        continue;
      }
    }
    text += pattern[i];
  }
  return text;
}

}  // namespace ravinelo

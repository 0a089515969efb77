/*
 * Wraps a size request greedily, word by word, and falls back to a short form when a word or the
 * row count exceeds the terminal.
 */
#include "hosts/terminal/size_notice.h"

#include <algorithm>
#include <sstream>

namespace ravinelo {

std::vector<std::string> SizeNoticeRows(int columns, int rows) {
  const std::string sentence = "Please make the terminal 80 x 25 (now " +
                               std::to_string(columns) + " x " +
                               std::to_string(rows) + ")";
  const auto width = static_cast<std::size_t>(std::max(columns, 0));
  std::vector<std::string> wrapped;
  std::istringstream words(sentence);
  std::string word;
  bool fits = true;
  while (words >> word) {
    // An overlong word still gets its own row below, so only this flag reveals it: "terminal"
    // needs 8 columns.
    fits = fits && word.size() <= width;
    if (!wrapped.empty() && wrapped.back().size() + 1 + word.size() <= width) {
      wrapped.back() += " " + word;
    } else {
      wrapped.push_back(word);
    }
  }
  if (fits && wrapped.size() <= static_cast<std::size_t>(std::max(rows, 0))) {
    return wrapped;
  }
  // Zero width yields one empty row.
  return {std::string("80x25?").substr(0, width)};
}

}  // namespace ravinelo

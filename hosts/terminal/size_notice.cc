#include "hosts/terminal/size_notice.h"

#include <algorithm>
#include <sstream>

#include "sys/messages.h"

namespace ravinelo {
namespace {

// The columns `text` takes: one a character, in UTF-8 (the bytes that go
// on a character are not counted) as in a one-byte character set.
std::size_t Columns(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x80 || byte >= 0xC0;
      }));
}

}  // namespace

std::vector<std::string> SizeNoticeRows(int columns, int rows) {
  const std::string sentence =
      Message("Please make the terminal 80 x 25 (now {1} x {2})",
              {std::to_string(columns), std::to_string(rows)});
  const auto width = static_cast<std::size_t>(std::max(columns, 0));
  std::vector<std::string> wrapped;
  std::istringstream words(sentence);
  std::string word;
  bool fits = true;
  while (words >> word) {
    fits = fits && Columns(word) <= width;
    if (!wrapped.empty() &&
        Columns(wrapped.back()) + 1 + Columns(word) <= width) {
      wrapped.back() += " " + word;
    } else {
      wrapped.push_back(word);
    }
  }
  if (fits && wrapped.size() <= static_cast<std::size_t>(std::max(rows, 0))) {
    return wrapped;
  }
  return {std::string("80x25?").substr(0, width)};
}

}  // namespace ravinelo

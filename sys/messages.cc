#include "sys/messages.h"

#include <langinfo.h>
#include <libintl.h>

#include <clocale>
#include <string>

namespace ravinelo {
namespace {

constexpr const char* kDomain = "ravinelo";

// `pattern` with each {N} (N from 1) replaced by values[N - 1]; a {N}
// without a value stays as it is.
std::string Fill(std::string_view pattern,
                 std::initializer_list<std::string_view> values) {
  std::string text;
  text.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const std::size_t close = pattern.find('}', i);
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

}  // namespace

void StartMessages(const std::string& locale_folder) {
  std::setlocale(LC_MESSAGES, "");
  // The messages come in the character set of the user's locale, which
  // gettext converts the catalogue's UTF-8 to. It is looked up without
  // making it the program's own: the characters of the rest (the window's
  // keyboard, for one) stay as they were.
  const char* found = std::setlocale(LC_CTYPE, nullptr);
  const std::string kept = found != nullptr ? found : "C";
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, kept.c_str());
    bind_textdomain_codeset(kDomain, codeset.c_str());
  }
  if (!locale_folder.empty()) {
    bindtextdomain(kDomain, locale_folder.c_str());
  }
}

std::string Message(const char* english,
                    std::initializer_list<std::string_view> values) {
  return Fill(dgettext(kDomain, english), values);
}

std::string PluralMessage(const char* english, const char* english_plural,
                          unsigned long count,
                          std::initializer_list<std::string_view> values) {
  return Fill(dngettext(kDomain, english, english_plural, count), values);
}

}  // namespace ravinelo

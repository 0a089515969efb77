#include "sys/messages.h"

#include <langinfo.h>
#include <libintl.h>

#include <clocale>
#include <string>

#include "sys/message_values.h"

namespace ravinelo {
namespace {

constexpr const char* kDomain = "ravinelo";
bool g_in_utf8 = true;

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
    g_in_utf8 = codeset == "UTF-8" || codeset == "ANSI_X3.4-1968";
    bind_textdomain_codeset(kDomain, codeset.c_str());
  }
  if (!locale_folder.empty()) {
    bindtextdomain(kDomain, locale_folder.c_str());
  }
}

bool MessagesInUtf8() { return g_in_utf8; }

std::string Message(const char* english,
                    std::initializer_list<std::string_view> values) {
  return FillValues(dgettext(kDomain, english), values);
}

std::string PluralMessage(const char* english, const char* english_plural,
                          unsigned long count,
                          std::initializer_list<std::string_view> values) {
  return FillValues(dngettext(kDomain, english, english_plural, count), values);
}

}  // namespace ravinelo

#include "sys/messages.h"

#include "sys/message_values.h"

namespace ravinelo {

// Debian has no gettext built for Windows: the Windows program speaks
// English, its messages' own language.
void StartMessages(const std::string&) {}

// The program's output is UTF-8 (sys/win32/process.cc sets the console to
// it).
bool MessagesInUtf8() { return true; }

std::string Message(const char* english,
                    std::initializer_list<std::string_view> values) {
  return FillValues(english, values);
}

std::string PluralMessage(const char* english, const char* english_plural,
                          unsigned long count,
                          std::initializer_list<std::string_view> values) {
  return FillValues(count == 1 ? english : english_plural, values);
}

}  // namespace ravinelo

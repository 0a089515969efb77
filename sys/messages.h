// The program's own messages in the user's language: the shell lines, the
// help, the notices. The old program's texts (the menu, its reports) are
// not messages of this kind and never go through here.
#ifndef RAVINELO_SYS_MESSAGES_H_
#define RAVINELO_SYS_MESSAGES_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace ravinelo {

// Takes the language and the character set for messages from the
// environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) and the catalogues from
// `locale_folder` (share/locale of the installation, or the build's
// locale folder). Other categories of the locale are left as they are, so
// numbers and files are read and written the same in every language.
void StartMessages(const std::string& locale_folder);

// Whether the character set of the user's locale, the one the messages come
// in, is UTF-8 (as a terminal in the C locale is taken to be); true before
// StartMessages.
bool MessagesInUtf8();

// `english` in the user's language (itself where there is no translation),
// with {1}, {2}, ... replaced by the values in order. A translation may
// put the values in another order.
std::string Message(const char* english,
                    std::initializer_list<std::string_view> values = {});

// `english` or `english_plural` for `count`, in the user's language, with
// {1}, {2}, ... replaced as in Message.
std::string PluralMessage(const char* english, const char* english_plural,
                          unsigned long count,
                          std::initializer_list<std::string_view> values);

// Marks `english` as a message where it is defined, for a table that is
// translated (with Message) where it is shown.
constexpr const char* MessageText(const char* english) { return english; }

}  // namespace ravinelo

#endif  // RAVINELO_SYS_MESSAGES_H_

// The program's UTF-8 strings as the UTF-16 ones of Windows' own calls, and
// back.
#ifndef RAVINELO_SYS_WIN32_TEXT_H_
#define RAVINELO_SYS_WIN32_TEXT_H_

#include <string>
#include <string_view>

namespace ravinelo {

// `utf8` as UTF-16; a byte that is not UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);

// `wide` as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_WIN32_TEXT_H_

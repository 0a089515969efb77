// A terminal whose locale's character set is not UTF-8 (Latin-1, say): what
// it is sent, in that character set.
//
// Nothing goes to it that the character set lacks, nor any byte from 0x80
// to 0x9F, which such a terminal takes for a C1 control: each glyph of code
// page 437 goes as the nearest character the set has (ä and ö as themselves
// in Latin-1, the double box lines as single ones where the set has those,
// and as + - | where it has neither).
#ifndef RAVINELO_HOSTS_TERMINAL_LOCALE_CHARSET_H_
#define RAVINELO_HOSTS_TERMINAL_LOCALE_CHARSET_H_

#include <array>
#include <functional>

namespace ravinelo {

// Whether the current locale's character set (LC_CTYPE) is UTF-8.
bool LocaleIsUtf8();

// Whether the current locale's character set has `code_point`, in bytes
// none of which is in 0x80 to 0x9F.
bool LocaleHas(char32_t code_point);

// The character shown for each byte of code page 437 in a character set
// that has what `has` accepts: the byte's own glyph where it has it, else
// the nearest it has; plain ASCII at the last.
std::array<char32_t, 256> GlyphsFor(const std::function<bool(char32_t)>& has);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_LOCALE_CHARSET_H_

// The program's own messages in another language on Windows, where there is
// no gettext: the catalogues that msgfmt makes (the GNU .mo form, as the
// Linux program's), read whole and looked up here, and the choice of the
// language the way gettext makes it. Pure: the catalogue's bytes and the
// environment are handed in, so both are tested without files.
#ifndef RAVINELO_SYS_WIN32_MESSAGE_CATALOGUE_H_
#define RAVINELO_SYS_WIN32_MESSAGE_CATALOGUE_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ravinelo {

// The value of a catalogue's plural expression (its header's "plural=", a C
// expression of n) for `n`; nothing for an expression that is not one, or
// that divides by zero.
std::optional<unsigned long> PluralIndex(std::string_view expression,
                                         unsigned long n);

class MessageCatalogue {
 public:
  // The catalogue in `bytes`; nothing where they are not a whole .mo file
  // (in either byte order) of UTF-8 texts.
  static std::optional<MessageCatalogue> Read(std::string_view bytes);

  // The translation of `english`; nothing where there is none.
  const std::string* Find(std::string_view english) const;
  // The form of the translation of `english` / `english_plural` for
  // `count`; nothing where there is none.
  std::optional<std::string_view> FindPlural(std::string_view english,
                                             std::string_view english_plural,
                                             unsigned long count) const;

 private:
  // By the original (for plurals the two English forms, NUL between them),
  // the translation (its forms NUL between them).
  std::unordered_map<std::string, std::string> translations_;
  std::string plural_ = "n != 1";
};

// The catalogue names to look for, best first, as gettext chooses them:
// the locale is the first set of LC_ALL, LC_MESSAGES and LANG, else
// `system_language` (Windows' language for the user, as "fi-FI"). In the C
// (or POSIX) locale there are none; otherwise LANGUAGE's list where it is
// set, else the locale. Each language gives its name without the character
// set and modifier ("fi_FI"), then its language alone ("fi").
std::vector<std::string> CatalogueLanguages(std::string_view language,
                                            std::string_view lc_all,
                                            std::string_view lc_messages,
                                            std::string_view lang,
                                            std::string_view system_language);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_WIN32_MESSAGE_CATALOGUE_H_

/*
 * Checks a binary message catalogue, copies its texts into a hash map and answers lookups from
 * that, with a small recursive-descent evaluator to pick plural forms. Read goes through the
 * tables with Word and Entry, which refuse any place outside the bytes, and takes the plural
 * expression from the header without testing it. FindPlural evaluates that expression anew at each
 * lookup, so a faulty one shows up there, as no translation. CatalogueLanguages stands apart: it
 * turns locale settings into names to try and touches no catalogue.
 */
#include "sys/win32/message_catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace ravinelo {
namespace {

// The plural expression, evaluated as it is read (C's precedence, unsigned
// arithmetic as gettext's): ?:, ||, &&, == and !=, the comparisons, + and
// -, *, / and %, !, parentheses, n and numbers.
class PluralParser {
 public:
  // The text is viewed, not copied, so it must outlive the parser.
  PluralParser(std::string_view text, unsigned long n) : text_(text), n_(n) {}

  // Starts at the loosest-binding level, then insists that only blanks are left: "n != 1 x" gives
  // nothing rather than the value of its valid start.
  std::optional<unsigned long> Whole() {
    const std::optional<unsigned long> value = Conditional();
    Space();
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  // Nesting deeper than this is no catalogue's expression.
  static constexpr int kMaxDepth = 64;

  void Space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  // Moves past the token only on a match, so callers can try one operator after another at the
  // same place. at_ never passes the end, which keeps substr from throwing.
  bool Take(std::string_view token) {
    Space();
    if (!text_.substr(at_).starts_with(token)) return false;
    at_ += token.size();
    return true;
  }
  // Takes `token` unless it begins a longer operator (< of <=, ! of !=).
  bool TakeAlone(char token, char not_before) {
    Space();
    if (at_ >= text_.size() || text_[at_] != token) return false;
    if (at_ + 1 < text_.size() && text_[at_ + 1] == not_before) return false;
    ++at_;
    return true;
  }

  std::optional<unsigned long> Conditional() {
    // Bounds the recursion, so that a long run of "(" cannot exhaust the stack. The early returns
    // leave depth_ raised, which does no harm because a failure ends the whole parse.
    if (++depth_ > kMaxDepth) return std::nullopt;
    std::optional<unsigned long> value = Or();
    if (value && Take("?")) {
      // Both branches are evaluated, as that is how the parser gets past their text; a division by
      // zero in the branch not chosen therefore fails too. Recursing for the last branch groups
      // chains to the right: in "n==1 ? 0 : n==2 ? 1 : 2" with n = 2, the inner conditional gives
      // 1.
      const std::optional<unsigned long> then = Conditional();
      if (!then || !Take(":")) return std::nullopt;
      const std::optional<unsigned long> otherwise = Conditional();
      if (!otherwise) return std::nullopt;
      value = *value != 0 ? then : otherwise;
    }
    --depth_;
    return value;
  }
  std::optional<unsigned long> Or() {
    std::optional<unsigned long> value = And();
    while (value && Take("||")) {
      // The right side is read even when the left already decides the result, since its text must
      // be consumed; if it fails, so does the whole expression.
      const std::optional<unsigned long> right = And();
      if (!right) return std::nullopt;
      value = (*value != 0 || *right != 0) ? 1 : 0;
    }
    return value;
  }
  std::optional<unsigned long> And() {
    std::optional<unsigned long> value = Equality();
    while (value && Take("&&")) {
      const std::optional<unsigned long> right = Equality();
      if (!right) return std::nullopt;
      value = (*value != 0 && *right != 0) ? 1 : 0;
    }
    return value;
  }
  std::optional<unsigned long> Equality() {
    std::optional<unsigned long> value = Comparison();
    while (value) {
      const bool equal = Take("==");
      if (!equal && !Take("!=")) break;
      const std::optional<unsigned long> right = Comparison();
      if (!right) return std::nullopt;
      // One formula serves both operators. For "n != 1" with n = 5, the values differ (false) and
      // equal is false, so the two agree and the result is 1.
      value = ((*value == *right) == equal) ? 1 : 0;
    }
    return value;
  }
  std::optional<unsigned long> Comparison() {
    std::optional<unsigned long> value = Sum();
    // Comparisons chain from the left as in C: "3 > 2 > 1" becomes 1 > 1, which is 0.
    while (value) {
      int which = 0;
      if (Take("<=")) {
        which = 1;
      } else if (Take(">=")) {
        which = 2;
      } else if (TakeAlone('<', '=')) {
        which = 3;
      } else if (TakeAlone('>', '=')) {
        which = 4;
      } else {
        break;
      }
      const std::optional<unsigned long> right = Sum();
      if (!right) return std::nullopt;
      const unsigned long a = *value, b = *right;
      const bool holds = which == 1   ? a <= b
                         : which == 2 ? a >= b
                         : which == 3 ? a < b
                                      : a > b;
      value = holds ? 1 : 0;
    }
    return value;
  }
  std::optional<unsigned long> Sum() {
    std::optional<unsigned long> value = Product();
    while (value) {
      const bool plus = Take("+");
      if (!plus && !Take("-")) break;
      const std::optional<unsigned long> right = Product();
      if (!right) return std::nullopt;
      // Unsigned, so a difference below zero wraps: with n = 0, "n - 1" is the largest unsigned
      // long, and "n - 1 < 5" gives 0.
      value = plus ? *value + *right : *value - *right;
    }
    return value;
  }
  std::optional<unsigned long> Product() {
    std::optional<unsigned long> value = Unary();
    while (value) {
      char op = 0;
      if (Take("*")) {
        op = '*';
      } else if (Take("/")) {
        op = '/';
      } else if (Take("%")) {
        op = '%';
      } else {
        break;
      }
      const std::optional<unsigned long> right = Unary();
      // Division and remainder by zero must be refused before the next statement, where they would
      // be undefined behaviour.
      if (!right || (op != '*' && *right == 0)) return std::nullopt;
      value = op == '*'   ? *value * *right
              : op == '/' ? *value / *right
                          : *value % *right;
    }
    return value;
  }
  std::optional<unsigned long> Unary() {
    if (TakeAlone('!', '=')) {
      // A run of "!" recurses here without passing through Conditional, so it has to count towards
      // the same limit.
      if (++depth_ > kMaxDepth) return std::nullopt;
      const std::optional<unsigned long> value = Unary();
      --depth_;
      if (!value) return std::nullopt;
      return *value == 0 ? 1 : 0;
    }
    return Primary();
  }
  std::optional<unsigned long> Primary() {
    Space();
    if (Take("(")) {
      // Parentheses restart at the loosest level, so a whole ?: may stand inside them.
      const std::optional<unsigned long> value = Conditional();
      if (!value || !Take(")")) return std::nullopt;
      return value;
    }
    if (Take("n")) return n_;
    if (at_ >= text_.size() ||
        !std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      return std::nullopt;
    }
    unsigned long value = 0;
    while (at_ < text_.size() &&
           std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      value = value * 10 + static_cast<unsigned long>(text_[at_++] - '0');
    }
    return value;
  }

  std::string_view text_;
  unsigned long n_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

// A 32-bit number of the file at `at`, in its byte order.
std::optional<std::uint32_t> Word(std::string_view bytes, std::size_t at,
                                  bool big_endian) {
  // The first test keeps the subtraction in the second from wrapping when `at` lies past the end.
  if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
  std::uint32_t value = 0;
  for (int k = 0; k < 4; ++k) {
    // The most significant byte is taken first: the last of the four in a little-endian file, so
    // DE 12 04 95 gives 0x950412DE.
    const auto byte =
        static_cast<std::uint8_t>(bytes[at + (big_endian ? k : 3 - k)]);
    value = value << 8 | byte;
  }
  return value;
}

// The string of table entry `index` of the table at `table`: a length and
// an offset, the string ending in a NUL past its length.
std::optional<std::string_view> Entry(std::string_view bytes,
                                      std::uint32_t table, std::uint32_t index,
                                      bool big_endian) {
  // Each table entry is two 4-byte words. The index is widened before multiplying, so the product
  // does not wrap at 32 bits where size_t is wider.
  const std::size_t at = table + static_cast<std::size_t>(index) * 8;
  const std::optional<std::uint32_t> length = Word(bytes, at, big_endian);
  const std::optional<std::uint32_t> offset = Word(bytes, at + 4, big_endian);
  // There must be room for the string and its NUL: in 100 bytes, offset 90 allows a length of 9,
  // with the NUL at 99, but not 10. The length may span inner NULs, which is how plural forms stay
  // together.
  if (!length || !offset || *offset >= bytes.size() ||
      bytes.size() - *offset <= *length || bytes[*offset + *length] != '\0') {
    return std::nullopt;
  }
  return bytes.substr(*offset, *length);
}

// The value of header field `name` ("Plural-Forms: "), to its line's end.
std::string_view HeaderField(std::string_view header, std::string_view name) {
  std::size_t at = 0;
  while (at < header.size()) {
    // A last line without a newline ends at the header's end.
    const std::size_t end = std::min(header.find('\n', at), header.size());
    const std::string_view line = header.substr(at, end - at);
    if (line.starts_with(name)) return line.substr(name.size());
    at = end + 1;
  }
  return {};
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The cast matters: tolower is undefined for negative values other than EOF, which bytes above
  // 127 can be as plain char.
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::optional<unsigned long> PluralIndex(std::string_view expression,
                                         unsigned long n) {
  return PluralParser(expression, n).Whole();
}

std::optional<MessageCatalogue> MessageCatalogue::Read(std::string_view bytes) {
  constexpr std::uint32_t kMagic = 0x950412DE;
  // Tried as little-endian first, then the other way round; the order that fits governs every
  // later read.
  const std::optional<std::uint32_t> magic = Word(bytes, 0, false);
  if (!magic) return std::nullopt;
  bool big_endian = false;
  if (*magic != kMagic) {
    if (Word(bytes, 0, true) != kMagic) return std::nullopt;
    big_endian = true;
  }
  const std::optional<std::uint32_t> revision = Word(bytes, 4, big_endian);
  // A message needs 8 bytes in each of the two tables, so the check below refuses a count above a
  // sixteenth of the size: at most 10 for 160 bytes. This also bounds the loop.
  const std::optional<std::uint32_t> count = Word(bytes, 8, big_endian);
  const std::optional<std::uint32_t> originals = Word(bytes, 12, big_endian);
  const std::optional<std::uint32_t> translated = Word(bytes, 16, big_endian);
  // Revision 0 and its compatible minor revisions.
  if (!revision || (*revision >> 16) != 0 || !count || !originals ||
      !translated || *count > bytes.size() / 16) {
    return std::nullopt;
  }
  MessageCatalogue catalogue;
  for (std::uint32_t k = 0; k < *count; ++k) {
    const std::optional<std::string_view> original =
        Entry(bytes, *originals, k, big_endian);
    const std::optional<std::string_view> translation =
        Entry(bytes, *translated, k, big_endian);
    // One bad entry rejects the whole catalogue rather than leaving it partly filled.
    if (!original || !translation) return std::nullopt;
    if (original->empty()) {
      // The header: the texts must be UTF-8, as the program writes them.
      const std::string type =
          Lower(HeaderField(*translation, "Content-Type: "));
      // Lower-casing lets "UTF-8" match; a header that names no character set is accepted.
      if (type.find("charset=") != std::string::npos &&
          type.find("charset=utf-8") == std::string::npos) {
        return std::nullopt;
      }
      const std::string_view forms =
          HeaderField(*translation, "Plural-Forms: ");
      // In "nplurals=2; plural=(n != 1);" the search skips "nplurals=", where an "s" follows
      // "plural", and the cut at ";" leaves "(n != 1)". Without this field the default expression
      // stays.
      if (const std::size_t at = forms.find("plural=");
          at != std::string::npos) {
        std::string_view expression = forms.substr(at + 7);
        expression = expression.substr(0, expression.find(';'));
        catalogue.plural_ = std::string(expression);
      }
      continue;
    }
    // The strings are copied, so the catalogue does not depend on `bytes` afterwards. Of duplicate
    // originals the first is kept.
    catalogue.translations_.emplace(std::string(*original),
                                    std::string(*translation));
  }
  return catalogue;
}

const std::string* MessageCatalogue::Find(std::string_view english) const {
  const auto it = translations_.find(std::string(english));
  // An empty translation counts as missing, so that the caller falls back to English instead of
  // showing nothing. The pointer is into the map and lasts only as long as the entry.
  if (it == translations_.end() || it->second.empty()) return nullptr;
  return &it->second;
}

std::optional<std::string_view> MessageCatalogue::FindPlural(
    std::string_view english, std::string_view english_plural,
    unsigned long count) const {
  // Rebuilds the key as the file holds it, both English forms with a NUL between.
  std::string key(english);
  key += '\0';
  key += english_plural;
  const auto it = translations_.find(key);
  if (it == translations_.end()) return std::nullopt;
  const std::optional<unsigned long> index = PluralIndex(plural_, count);
  if (!index) return std::nullopt;
  std::string_view forms = it->second;
  // Skips one form per step: index 1 in "a NUL b" drops "a" and its NUL. An index past the last
  // form runs out of NULs and gives nothing, however large it is.
  for (unsigned long k = 0; k < *index; ++k) {
    const std::size_t end = forms.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    forms.remove_prefix(end + 1);
  }
  const std::string_view form = forms.substr(0, forms.find('\0'));
  if (form.empty()) return std::nullopt;
  return form;
}

std::vector<std::string> CatalogueLanguages(std::string_view language,
                                            std::string_view lc_all,
                                            std::string_view lc_messages,
                                            std::string_view lang,
                                            std::string_view system_language) {
  std::string locale(!lc_all.empty()        ? lc_all
                     : !lc_messages.empty() ? lc_messages
                     : !lang.empty()        ? lang
                                            : system_language);
  // Windows writes "fi-FI" where catalogue names have "fi_FI". Only the locale is changed, not the
  // items of `language`.
  std::replace(locale.begin(), locale.end(), '-', '_');
  std::vector<std::string> names;
  // Tested before `language` is looked at, so a C locale turns translation off even when a list is
  // set.
  if (locale.empty() || locale == "C" || locale.starts_with("C.") ||
      locale == "POSIX") {
    return names;
  }
  std::string_view list =
      language.empty() ? std::string_view(locale) : language;
  while (!list.empty()) {
    std::string_view item = list.substr(0, list.find(':'));
    // Drops the item and its colon; the last item has none, hence the minimum.
    list.remove_prefix(std::min(list.size(), item.size() + 1));
    item = item.substr(0, item.find_first_of(".@"));
    if (item.empty()) continue;
    names.emplace_back(item);
    // "sv_FI.UTF-8:de" gives "sv_FI", "sv" and "de". An item starting with "_" adds no empty name,
    // and repeated names are not removed.
    if (const std::size_t country = item.find('_');
        country != std::string_view::npos && country > 0) {
      names.emplace_back(item.substr(0, country));
    }
  }
  return names;
}

}  // namespace ravinelo

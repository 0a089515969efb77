#include "hosts/terminal/locale_charset.h"

#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "pc/cp437.h"

namespace ravinelo {
namespace {

// The stand-ins of the glyphs that a character set may lack, nearest
// first; the last is ASCII. Glyphs not listed are Latin letters and signs
// that most sets have, or ASCII.
struct Nearest {
  char32_t glyph;
  std::u32string_view stand_ins;
};

constexpr Nearest kNearest[] = {
    // 0x01 to 0x1F and 0x7F.
    {U'☺', U"o"},
    {U'☻', U"o"},
    {U'♥', U"*"},
    {U'♦', U"*"},
    {U'♣', U"*"},
    {U'♠', U"*"},
    {U'•', U"·*"},
    {U'◘', U"#"},
    {U'○', U"o"},
    {U'◙', U"#"},
    {U'♂', U"o"},
    {U'♀', U"o"},
    {U'♪', U"d"},
    {U'♫', U"d"},
    {U'☼', U"*"},
    {U'►', U">"},
    {U'◄', U"<"},
    {U'↕', U"|"},
    {U'‼', U"!"},
    {U'¶', U"P"},
    {U'§', U"S"},
    {U'▬', U"-"},
    {U'↨', U"|"},
    {U'↑', U"^"},
    {U'↓', U"v"},
    {U'→', U">"},
    {U'←', U"<"},
    {U'∟', U"L"},
    {U'↔', U"-"},
    {U'▲', U"^"},
    {U'▼', U"v"},
    {U'⌂', U"^"},
    // Letters and signs of 0x80 to 0xAF.
    {U'Ç', U"C"},
    {U'ü', U"u"},
    {U'é', U"e"},
    {U'â', U"a"},
    {U'ä', U"a"},
    {U'à', U"a"},
    {U'å', U"a"},
    {U'ç', U"c"},
    {U'ê', U"e"},
    {U'ë', U"e"},
    {U'è', U"e"},
    {U'ï', U"i"},
    {U'î', U"i"},
    {U'ì', U"i"},
    {U'Ä', U"A"},
    {U'Å', U"A"},
    {U'É', U"E"},
    {U'æ', U"e"},
    {U'Æ', U"E"},
    {U'ô', U"o"},
    {U'ö', U"o"},
    {U'ò', U"o"},
    {U'û', U"u"},
    {U'ù', U"u"},
    {U'ÿ', U"y"},
    {U'Ö', U"O"},
    {U'Ü', U"U"},
    {U'¢', U"c"},
    {U'£', U"L"},
    {U'¥', U"Y"},
    {U'₧', U"P"},
    {U'ƒ', U"f"},
    {U'á', U"a"},
    {U'í', U"i"},
    {U'ó', U"o"},
    {U'ú', U"u"},
    {U'ñ', U"n"},
    {U'Ñ', U"N"},
    {U'ª', U"a"},
    {U'º', U"o"},
    {U'¿', U"?"},
    {U'⌐', U"¬-"},
    {U'¬', U"-"},
    {U'½', U"/"},
    {U'¼', U"/"},
    {U'¡', U"!"},
    {U'«', U"<"},
    {U'»', U">"},
    // Shades, box lines and blocks of 0xB0 to 0xDF.
    {U'░', U"."},
    {U'▒', U":"},
    {U'▓', U"#"},
    {U'│', U"|"},
    {U'┤', U"+"},
    {U'╡', U"┤+"},
    {U'╢', U"┤+"},
    {U'╖', U"┐+"},
    {U'╕', U"┐+"},
    {U'╣', U"┤+"},
    {U'║', U"│|"},
    {U'╗', U"┐+"},
    {U'╝', U"┘+"},
    {U'╜', U"┘+"},
    {U'╛', U"┘+"},
    {U'┐', U"+"},
    {U'└', U"+"},
    {U'┴', U"+"},
    {U'┬', U"+"},
    {U'├', U"+"},
    {U'─', U"-"},
    {U'┼', U"+"},
    {U'╞', U"├+"},
    {U'╟', U"├+"},
    {U'╚', U"└+"},
    {U'╔', U"┌+"},
    {U'╩', U"┴+"},
    {U'╦', U"┬+"},
    {U'╠', U"├+"},
    {U'═', U"─-"},
    {U'╬', U"┼+"},
    {U'╧', U"┴+"},
    {U'╨', U"┴+"},
    {U'╤', U"┬+"},
    {U'╥', U"┬+"},
    {U'╙', U"└+"},
    {U'╘', U"└+"},
    {U'╒', U"┌+"},
    {U'╓', U"┌+"},
    {U'╫', U"┼+"},
    {U'╪', U"┼+"},
    {U'┘', U"+"},
    {U'┌', U"+"},
    {U'█', U"#"},
    {U'▄', U"#"},
    {U'▌', U"#"},
    {U'▐', U"#"},
    {U'▀', U"#"},
    // Greek and mathematics of 0xE0 to 0xFF.
    {U'α', U"a"},
    {U'ß', U"B"},
    {U'Γ', U"G"},
    {U'π', U"p"},
    {U'Σ', U"S"},
    {U'σ', U"s"},
    {U'µ', U"u"},
    {U'τ', U"t"},
    {U'Φ', U"F"},
    {U'Θ', U"O"},
    {U'Ω', U"O"},
    {U'δ', U"d"},
    {U'∞', U"8"},
    {U'φ', U"f"},
    {U'ε', U"e"},
    {U'∩', U"n"},
    {U'≡', U"="},
    {U'±', U"+"},
    {U'≥', U">"},
    {U'≤', U"<"},
    {U'⌠', U"|"},
    {U'⌡', U"|"},
    {U'÷', U"/"},
    {U'≈', U"~"},
    {U'°', U"o"},
    {U'∙', U"·."},
    {U'·', U"."},
    {U'√', U"v"},
    {U'ⁿ', U"n"},
    {U'²', U"2"},
    {U'■', U"#"},
    {U'\u00A0', U" "},
};

}  // namespace

// The codeset follows the locale set with setlocale; until a program calls that, it is the C
// locale's.
bool LocaleIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// Encodes the character and inspects the bytes, so one that the set does have is still refused
// when its encoding holds a C1 byte: • is 0x95 in Windows-1252 and fails, é is 0xE9 in Latin-1 and
// passes.
bool LocaleHas(char32_t code_point) {
  char bytes[MB_LEN_MAX];
  // A fresh state for each call keeps the result independent of earlier conversions.
  std::mbstate_t state{};
  const std::size_t length =
      std::wcrtomb(bytes, static_cast<wchar_t>(code_point), &state);
  if (length == static_cast<std::size_t>(-1) || length == 0) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80 && byte <= 0x9F) return false;
  }
  return true;
}

std::array<char32_t, 256> GlyphsFor(const std::function<bool(char32_t)>& has) {
  std::array<char32_t, 256> glyphs{};
  for (std::size_t b = 0; b < glyphs.size(); ++b) {
    const char32_t glyph = kCp437Glyphs[b];
    // An ASCII glyph has no entry in kNearest and so stays itself; the ? remains only for another
    // glyph that the set lacks and the table does not resolve.
    char32_t shown = glyph < 0x80 ? glyph : U'?';
    if (glyph >= 0x80 && has(glyph)) {
      shown = glyph;
    } else {
      for (const Nearest& nearest : kNearest) {
        if (nearest.glyph != glyph) continue;
        for (const char32_t stand_in : nearest.stand_ins) {
          // ASCII is taken without asking the predicate, so the search ends there at the latest.
          // For ═ in a set without box lines, ─ is refused and - is taken.
          if (stand_in < 0x80 || has(stand_in)) {
            shown = stand_in;
            break;
          }
        }
        break;
      }
    }
    glyphs[b] = shown;
  }
  return glyphs;
}

}  // namespace ravinelo

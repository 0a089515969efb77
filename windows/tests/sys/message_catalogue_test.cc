// The messages' catalogues as msgfmt makes them from the Finnish messages
// (in both byte orders), damaged ones, the plural expressions of gettext's
// languages and the choice of the language.
#include "sys/win32/message_catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ravinelo {
namespace {

// Binary mode, since a catalogue holds raw numbers that text mode could change. A file that cannot
// be opened gives an empty string, which MessageCatalogue::Read refuses, so a missing file still
// fails the test.
std::string ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(PluralIndexTest, ExpressionsOfGettextsLanguages) {
  // 22 ends in 2 and 22 % 100 is at least 20, so it takes form 1. 12 ends in 2 as well, but 12 %
  // 100 is neither below 10 nor from 20 up, so it takes form 2, as does 25 for its 5.
  const char* polish =
      "(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)";
  // No index means the text is refused. Multiplication and division go from left to right: for 4,
  // 3 * 2 / 3 + 1 is 3, while dividing first would give 1. In "n 1" a valid start is not enough;
  // the whole text must be used up.
  const struct {
    const char* expression;
    unsigned long n;
    std::optional<unsigned long> index;
  } cases[] = {
      {"(n != 1)", 1, 0},
      {"(n != 1)", 0, 1},
      {"(n != 1)", 2, 1},
      {"n>1", 1, 0},
      {"0", 5, 0},
      {"n==1 ? 0 : n==2 ? 1 : 2", 2, 1},
      {"n==1 ? 0 : n==2 ? 1 : 2", 7, 2},
      {polish, 1, 0},
      {polish, 22, 1},
      {polish, 12, 2},
      {polish, 25, 2},
      {"!n", 0, 1},
      {"n <= 1 || n >= 11", 11, 1},
      {"n < 2 && n > 0", 1, 1},
      {"(n - 1) * 2 / 3 + 1", 4, 3},
      // Not expressions, or no value.
      {"n % 0", 3, std::nullopt},
      {"n +", 3, std::nullopt},
      {"n ? 1", 3, std::nullopt},
      {"(n", 3, std::nullopt},
      {"m", 3, std::nullopt},
      {"n 1", 3, std::nullopt},
      {"", 3, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PluralIndex(c.expression, c.n), c.index)
        << c.expression << " for " << c.n;
  }
  // Nesting deeper than any catalogue's is refused, not followed down.
  EXPECT_EQ(PluralIndex(std::string(100000, '(') + "n", 1), std::nullopt);
  // A row of unary operators nests as deep as brackets do, and a parser that calls itself spends
  // stack on each level, so the depth limit has to hold for both.
  EXPECT_EQ(PluralIndex(std::string(100000, '!') + "n", 1), std::nullopt);
}

TEST(MessageCatalogueTest, FinnishInEitherByteOrder) {
  for (const char* path : {RAVINELO_CATALOGUE, RAVINELO_BIG_ENDIAN_CATALOGUE}) {
    SCOPED_TRACE(path);
    const std::optional<MessageCatalogue> catalogue =
        MessageCatalogue::Read(ReadFile(path));
    ASSERT_TRUE(catalogue);
    const std::string* found =
        catalogue->Find("ravinelo: no console to run in");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, "ravinelo: ei konsolia, jossa ajaa");
    EXPECT_EQ(catalogue->Find("no such message"), nullptr);
    const char* one = "{1}: {2} name changed";
    const char* many = "{1}: {2} names changed";
    // The Finnish rule gives the singular for 1 alone, so 0 takes the plural form just as 2 does.
    EXPECT_EQ(catalogue->FindPlural(one, many, 1), "{1}: {2} nimi muuttui");
    EXPECT_EQ(catalogue->FindPlural(one, many, 0), "{1}: {2} nimeä muuttui");
    EXPECT_EQ(catalogue->FindPlural(one, many, 2), "{1}: {2} nimeä muuttui");
    // A plural message is found by its singular and plural together; the known singular with
    // another plural is no match.
    EXPECT_EQ(catalogue->FindPlural(one, "another plural", 2), std::nullopt);
  }
}

// A damaged catalogue is no catalogue, however it is damaged, and nothing
// is read outside its bytes.
TEST(MessageCatalogueTest, DamagedCataloguesAreNone) {
  const std::string whole = ReadFile(RAVINELO_CATALOGUE);
  // The fixed head of a catalogue is 28 bytes long, so the bytes changed by index below are there.
  ASSERT_GT(whole.size(), 28u);
  // Tries each shorter beginning of the file, from no bytes to one byte too few. The full length
  // is left out because it is the valid catalogue.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_FALSE(MessageCatalogue::Read(whole.substr(0, size))) << size;
  }
  std::string magic = whole;
  // With one bit turned, the number fits neither byte order.
  magic[0] ^= 1;
  EXPECT_FALSE(MessageCatalogue::Read(magic));
  // The first original's offset (table at offset 12) past the end.
  std::string offset = whole;
  // Puts the table's place together from its two low bytes, the lower first; bytes 0x1c and 0x00
  // would give 28.
  const auto table = static_cast<std::uint8_t>(whole[12]) |
                     static_cast<std::uint8_t>(whole[13]) << 8;
  // An entry is a length of four bytes and then an offset of four. Byte 7 is the offset's highest,
  // so the text now seems to start some 2 billion bytes into the file.
  offset[table + 7] = '\x7f';
  EXPECT_FALSE(MessageCatalogue::Read(offset));
  // Texts in another character set than the program's UTF-8.
  std::string charset = whole;
  const std::size_t at = charset.find("charset=UTF-8");
  ASSERT_NE(at, std::string::npos);
  // Both texts are 13 characters long, so the offsets in the catalogue still hold and the
  // character set is the one thing left to refuse.
  charset.replace(at, 13, "charset=CP850");
  EXPECT_FALSE(MessageCatalogue::Read(charset));
}

TEST(CatalogueLanguagesTest, AsGettextChoosesThem) {
  using Names = std::vector<std::string>;
  // LC_ALL, LC_MESSAGES, LANG and the system's language are asked in this order, and the first one
  // set decides. LANGUAGE's list goes before them, unless the locale so found is C or POSIX, which
  // turns the catalogues off. "fi_FI.UTF-8" loses its encoding and gives "fi_FI", then "fi".
  const struct {
    const char* what;
    const char *language, *lc_all, *lc_messages, *lang, *system;
    Names names;
  } cases[] = {
      {"Windows' own language", "", "", "", "", "fi-FI", {"fi_FI", "fi"}},
      {"LANG over Windows'",
       "",
       "",
       "",
       "fi_FI.UTF-8",
       "en-US",
       {"fi_FI", "fi"}},
      {"LC_ALL over LANG", "", "en_GB", "", "fi_FI", "", {"en_GB", "en"}},
      {"LC_MESSAGES over LANG",
       "",
       "",
       "sv_FI@euro",
       "fi_FI",
       "",
       {"sv_FI", "sv"}},
      {"LANGUAGE's list",
       "sv:fi_FI",
       "",
       "",
       "",
       "en-US",
       {"sv", "fi_FI", "fi"}},
      {"the C locale: no catalogue", "fi", "C", "", "fi_FI", "fi-FI", {}},
      {"C.UTF-8 as C", "fi", "", "", "C.UTF-8", "", {}},
      {"POSIX as C", "", "", "", "POSIX", "fi-FI", {}},
      {"nothing known", "", "", "", "", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CatalogueLanguages(c.language, c.lc_all, c.lc_messages, c.lang,
                                 c.system),
              c.names)
        << c.what;
  }
}

}  // namespace
}  // namespace ravinelo

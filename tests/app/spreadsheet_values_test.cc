// What a spreadsheet makes of a name it reads as a value, by known forms of
// Calc, Gnumeric and Excel in English and Finnish, beside renames that are
// no such thing.
#include "app/spreadsheet_values.h"

#include <gtest/gtest.h>

#include <optional>

namespace ravinelo {
namespace {

TEST(SpreadsheetRewriteTest, ValuesInTheirOtherFormsAndRealRenames) {
  using enum SpreadsheetValue;
  struct Case {
    const char* before;
    const char* after;
    std::optional<SpreadsheetValue> value;
  };
  const Case cases[] = {
      // Numbers: zeros, signs, exponents, decimals, thousands, either mark.
      {"007", "7", kNumber},
      {"+358", "358", kNumber},
      {"1e5", "100000", kNumber},
      {"1E+05", "1.00E+05", kNumber},
      {"0.50", "0.5", kNumber},
      {"2", "2.00", kNumber},
      {"1,5", "1.5", kNumber},
      {"1000000", "1,000,000", kNumber},
      {"1000",
       "1\xC2\xA0"
       "000",
       kNumber},
      {"-0012", "-12", kNumber},
      {"12345678901234567890", "1.23456789012346E+19", kNumber},
      {" 7 ", "7", kNumber},
      // Percentages, as such or as their hundredth.
      {"5%", "5.00%", kPercentage},
      {"5 %", "0.05", kPercentage},
      {"12,5%", "0,125", kPercentage},
      // Dates in any order of day and month, with or without the year.
      {"3/4", "03/04/27", kDate},
      {"3/4", "2027/04/03", kDate},
      {"3-4-2027", "2027-03-04", kDate},
      {"4.3.", "04.03.2027", kDate},
      {"Jan 5", "01/05/27", kDate},
      {"5-jan", "2027/01/05", kDate},
      {"january 5, 2027", "1/5/2027", kDate},
      // Times with seconds, the 12-hour clock, or points.
      {"12:30", "12:30:00 PM", kTime},
      {"7:05", "07:05:00 AM", kTime},
      {"19:05", "7:05:00 PM", kTime},
      {"12.30", "12:30:00", kTime},
      // Renames: another value, another text, or no value at all.
      {"007", "008", std::nullopt},
      {"007", "Bond", std::nullopt},
      {"3/4", "3/5", std::nullopt},
      {"12:30", "12:31:00", std::nullopt},
      {"12:30", "12:30:00 AM", std::nullopt},
      {"5%", "5", std::nullopt},
      {"Jan 5", "Jan 6", std::nullopt},
      {"Tähti 1", "Tähti 01", std::nullopt},
      {"", "0", std::nullopt},
      {"7", "7", std::nullopt},
      {"1,000", "1.000", kNumber},  // 1.0 in Finnish, 1000 in English
      {"1.2.3.4", "1.2.3", std::nullopt},
      {"Mayday", "05/01/27", std::nullopt},
      // Digits far beyond any number's: no overflow, and no value.
      {"3/99999999999999999999", "0", std::nullopt},
      {"99999999999999999999/3", "3/4", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpreadsheetRewrite(c.before, c.after), c.value)
        << "'" << c.before << "' -> '" << c.after << "'";
  }
}

}  // namespace
}  // namespace ravinelo

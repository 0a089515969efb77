// What a spreadsheet makes of a name that it reads as a value: a cell left
// in its Standard format takes "007" as the number 7, "3/4" as a date,
// "12:30" as a time, "5%" as a percentage, and writes the value back in its
// own form ("7", "03/04/27", "12:30:00 PM", "5.00%"). Such a change is
// seldom meant: an import refuses it unless told otherwise.
#ifndef RAVINELO_APP_SPREADSHEET_VALUES_H_
#define RAVINELO_APP_SPREADSHEET_VALUES_H_

#include <optional>
#include <string_view>

namespace ravinelo {

enum class SpreadsheetValue { kNumber, kDate, kTime, kPercentage };

// The kind of value as which a spreadsheet read the UTF-8 text `before`
// when `after` is that value written in another form (leading zeros or a
// plus sign dropped, an exponent written, decimals padded or dropped,
// thousands separated, a decimal comma, a date or a time in another order
// or with the year or the seconds added); nothing when `after` is another
// text or `before` itself.
std::optional<SpreadsheetValue> SpreadsheetRewrite(std::string_view before,
                                                   std::string_view after);

}  // namespace ravinelo

#endif  // RAVINELO_APP_SPREADSHEET_VALUES_H_

/*
 * Decides whether one text can be another one after a spreadsheet took it as a value and wrote it
 * back. Each text is put into one normal form and then read in every way it allows, as numbers,
 * dates and times, into a Readings of its own. Ambiguous texts keep all their readings instead of
 * one guess, and the two texts count as the same value when they share at least one reading of the
 * same kind. Numbers are compared first, then dates, then times, and the first kind that matches
 * is the answer.
 */
#include "app/spreadsheet_values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ravinelo {
namespace {

// A date as read: the year is -1 where the text gives none.
struct Date {
  // SameDate lets -1 match whatever year the other date has.
  int year = -1;
  int month = 0;
  int day = 0;
};

// Every value a spreadsheet might read a text as, in the English or the
// Finnish way.
struct Readings {
  std::vector<double> numbers;  // a percentage as its hundredth
  // Set by ReadNumber before it scales its values; it also decides between kPercentage and kNumber
  // in the answer.
  bool percentage = false;
  std::vector<Date> dates;
  std::vector<int> times;  // seconds since midnight
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An empty text is refused, so callers need no check of their own for a missing exponent ("1e") or
// missing decimals ("5.").
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Nothing is checked here: callers pass digits only, and at most nine of them, so that the value
// fits an int.
int NumberOf(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Lower-case ASCII, spaces around taken off, and the no-break spaces that
// separate thousands (U+00A0, U+202F) as plain spaces.
std::string Normalized(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i).starts_with("\xC2\xA0")) {
      out += ' ';
      // The loop's own step passes the last byte of the character, so this skips one byte fewer
      // than its length.
      i += 1;
    } else if (text.substr(i).starts_with("\xE2\x80\xAF")) {
      out += ' ';
      i += 2;
    } else if (text[i] >= 'A' && text[i] <= 'Z') {
      out += static_cast<char>(text[i] - 'A' + 'a');
    } else {
      out += text[i];
    }
  }
  const std::size_t first = out.find_first_not_of(' ');
  // A text of spaces alone ends here, so the search for the last character below always finds one.
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Digits in groups of three after a first group of one to three, apart by
// `separator`: "1,000,000".
bool Grouped(std::string_view text, char separator) {
  const std::size_t first = text.find(separator);
  if (first == std::string_view::npos || first == 0 || first > 3) return false;
  if (!AllDigits(text.substr(0, first))) return false;
  // Each step covers a separator and its three digits: in "1,000,000" the steps start at 1 and 5
  // and end at 9, the length. A short last group, as in "1,00", fails the length check.
  for (std::size_t i = first; i < text.size(); i += 4) {
    if (text[i] != separator || i + 4 > text.size() ||
        !AllDigits(text.substr(i + 1, 3))) {
      return false;
    }
  }
  return true;
}

// The number `text` is with `decimal_mark` and thousands apart by any of
// `separators`: a sign, digits, decimals, an exponent.
std::optional<double> NumberWith(std::string_view text, char decimal_mark,
                                 std::string_view separators) {
  // `plain` collects the number in the one form that from_chars reads: no plus sign in front, no
  // separators, a decimal point. With a decimal comma and spaces between thousands, "+1 234,5"
  // becomes "1234.5".
  std::string plain;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    if (text[0] == '-') plain += '-';
    text.remove_prefix(1);
  }
  std::string_view exponent;
  // The text is already in lower case, so "1E+05" is found here too.
  if (const std::size_t e = text.find('e'); e != std::string_view::npos) {
    exponent = text.substr(e + 1);
    text = text.substr(0, e);
    const bool signed_exponent =
        !exponent.empty() && (exponent[0] == '+' || exponent[0] == '-');
    if (!AllDigits(exponent.substr(signed_exponent ? 1 : 0))) {
      return std::nullopt;
    }
  }
  const std::size_t mark = text.find(decimal_mark);
  std::string_view whole = text.substr(0, mark);
  const std::string_view decimals =
      mark == std::string_view::npos ? "" : text.substr(mark + 1);
  if (mark != std::string_view::npos && !AllDigits(decimals)) {
    return std::nullopt;
  }
  // Catches an empty text, a sign alone and an exponent without a number before it, such as "e5".
  if (whole.empty() && decimals.empty()) return std::nullopt;
  if (!whole.empty() && !AllDigits(whole)) {
    bool grouped = false;
    for (const char separator : separators) {
      grouped |= Grouped(whole, separator);
    }
    if (!grouped) return std::nullopt;
  }
  for (const char c : whole) {
    if (IsDigit(c)) plain += c;
  }
  // A zero is put before bare decimals: ".5" becomes "0.5".
  if (whole.empty()) plain += '0';
  if (!decimals.empty()) plain += "." + std::string(decimals);
  if (!exponent.empty()) plain += "e" + std::string(exponent);
  double value = 0;
  const auto [end, error] =
      std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // A value out of a double's range, such as "1e999", is an error of from_chars and so gives no
  // reading.
  if (error != std::errc() || end != plain.data() + plain.size()) {
    return std::nullopt;
  }
  return value;
}

void ReadNumber(std::string_view text, Readings& readings) {
  if (text.ends_with('%')) {
    text.remove_suffix(1);
    while (text.ends_with(' ')) text.remove_suffix(1);
    readings.percentage = true;
  }
  // The scale makes "5%" the number 0.05, so it matches "5.00%" and also "0.05".
  const double scale = readings.percentage ? 0.01 : 1.0;
  // English: a decimal point, thousands apart by commas; Finnish: a
  // decimal comma, thousands apart by spaces or points.
  for (const auto& [mark, separators] :
       {std::pair<char, std::string_view>{'.', ","}, {',', " ."}}) {
    // Both ways may succeed with different values, and both are kept: "1,234" is 1234 in the
    // English way and 1.234 in the Finnish way.
    if (const auto value = NumberWith(text, mark, separators)) {
      readings.numbers.push_back(*value * scale);
    }
  }
  // A fraction: "3/4" (of at most nine digits each, so that no number
  // overflows).
  const std::size_t slash = text.find('/');
  if (!readings.percentage && slash != std::string_view::npos && slash <= 9 &&
      text.size() - slash - 1 <= 9 && AllDigits(text.substr(0, slash)) &&
      AllDigits(text.substr(slash + 1))) {
    const int denominator = NumberOf(text.substr(slash + 1));
    if (denominator != 0) {
      readings.numbers.push_back(
          static_cast<double>(NumberOf(text.substr(0, slash))) / denominator);
    }
  }
}

// Empty parts are dropped, which lets "january 5, 2027" split cleanly at the comma and the space.
// The callers that split at a single separator look for a doubled one themselves. The parts point
// into `text` and must not outlive it.
std::vector<std::string_view> Split(std::string_view text,
                                    std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || separators.find(text[i]) != std::string::npos) {
      if (i > start) parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The range check is what discards impossible orders: of the two readings of "25/12", only month
// 12, day 25 is kept.
void AddDate(int year, int month, int day, Readings& readings) {
  if (month >= 1 && month <= 12 && day >= 1 && day <= 31) {
    readings.dates.push_back({year, month, day});
  }
}

constexpr std::array<std::string_view, 12> kMonths = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// 1 to 12 for a month's English name or its first three letters or more.
int MonthNamed(std::string_view word) {
  // Shorter words would be ambiguous ("ma" begins both march and may); three letters are enough to
  // tell all twelve apart.
  if (word.size() < 3) return 0;
  for (std::size_t k = 0; k < kMonths.size(); ++k) {
    if (kMonths[k].starts_with(word)) return static_cast<int>(k) + 1;
  }
  return 0;
}

void ReadDate(std::string_view text, Readings& readings) {
  // In numbers: "3/4", "03/04/27", "2027-03-04", "4.3.2027", "4.3.".
  for (const char separator : {'/', '-', '.'}) {
    std::string_view numbers = text;
    if (separator == '.' && numbers.ends_with('.')) numbers.remove_suffix(1);
    const std::vector<std::string_view> parts =
        Split(numbers, std::string_view(&separator, 1));
    if (parts.size() < 2 || parts.size() > 3) continue;
    if (numbers.find(std::string(2, separator)) != std::string_view::npos) {
      continue;
    }
    bool digits = true;
    for (const std::string_view part : parts) {
      // Four digits at most keep NumberOf within its range.
      digits &= AllDigits(part) && part.size() <= 4;
    }
    if (!digits) continue;
    const int a = NumberOf(parts[0]), b = NumberOf(parts[1]);
    if (parts.size() == 2) {
      AddDate(-1, a, b, readings);
      AddDate(-1, b, a, readings);
      continue;
    }
    const int c = NumberOf(parts[2]);
    // A first part of four digits can only be the year. Otherwise three orders are tried:
    // "03/04/27" gives 4 March and 3 April of year 27, and 27 April of year 3.
    if (parts[0].size() == 4) {
      AddDate(a, b, c, readings);
    } else {
      AddDate(c, a, b, readings);
      AddDate(c, b, a, readings);
      AddDate(a, b, c, readings);
    }
  }
  // With the month's name: "jan 5", "5 jan", "5-jan-27", "january 5, 2027".
  const std::vector<std::string_view> words = Split(text, " -,.");
  if (words.size() < 2 || words.size() > 3) return;
  std::vector<int> numbers;
  int month = 0;
  for (const std::string_view word : words) {
    if (AllDigits(word) && word.size() <= 4) {
      numbers.push_back(NumberOf(word));
    } else if (month == 0 && MonthNamed(word) != 0) {
      month = MonthNamed(word);
    } else {
      return;
    }
  }
  if (month == 0 || numbers.empty()) return;
  // The first number is the day and a second one the year, wherever the month stands: "5-jan-27"
  // is 5 January of year 27.
  AddDate(numbers.size() == 2 ? numbers[1] : -1, month, numbers[0], readings);
}

void ReadTime(std::string_view text, Readings& readings) {
  int shift = -1;  // hours added: 0 for AM, 12 for PM, -1 for neither
  for (const auto& [suffix, hours] :
       {std::pair<std::string_view, int>{"am", 0}, {"pm", 12}}) {
    if (text.ends_with(suffix)) {
      text.remove_suffix(suffix.size());
      while (text.ends_with(' ')) text.remove_suffix(1);
      shift = hours;
    }
  }
  for (const char separator : {':', '.'}) {
    std::string_view clock = text;
    std::string_view fraction;
    std::vector<std::string_view> parts =
        Split(clock, std::string_view(&separator, 1));
    if (separator == ':' && parts.size() == 3) {
      // Seconds with decimals: "12:30:00.00".
      const std::size_t point = parts[2].find_first_of(".,");
      if (point != std::string_view::npos) {
        // The decimals must be digits but are not added to the time, so "12:30:00.00" equals
        // "12:30:00".
        fraction = parts[2].substr(point + 1);
        parts[2] = parts[2].substr(0, point);
      }
    }
    if (parts.size() < 2 || parts.size() > 3) continue;
    if (clock.find(std::string(2, separator)) != std::string_view::npos) {
      continue;
    }
    bool digits = fraction.empty() || AllDigits(fraction);
    for (const std::string_view part : parts) {
      digits &= AllDigits(part) && part.size() <= 2;
    }
    if (!digits) continue;
    int hour = NumberOf(parts[0]);
    const int minute = NumberOf(parts[1]);
    const int second = parts.size() == 3 ? NumberOf(parts[2]) : 0;
    if (minute > 59 || second > 59) continue;
    if (shift >= 0) {
      if (hour < 1 || hour > 12) continue;
      // Twelve counts as zero before the shift: "12:30 am" is 0:30, "12:30 pm" is 12:30 and "1:05
      // pm" is 13:05.
      hour = hour % 12 + shift;
    } else if (hour > 23) {
      continue;
    }
    // "12:30" and "12:30:00 PM" both come to 45000 here.
    readings.times.push_back((hour * 60 + minute) * 60 + second);
  }
}

// The readings hold values and no views, so they stay valid after `normal` is gone. An empty text
// has no readings and therefore matches nothing.
Readings ReadingsOf(std::string_view text) {
  const std::string normal = Normalized(text);
  Readings readings;
  if (normal.empty()) return readings;
  ReadNumber(normal, readings);
  ReadDate(normal, readings);
  ReadTime(normal, readings);
  return readings;
}

// The tolerance is relative, because hundredths and fractions are seldom exact in binary. Zero
// equals only zero, which needs the "<=".
bool SameNumber(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

// Only the last two digits of the years are compared, so 27 matches 2027.
bool SameDate(const Date& a, const Date& b) {
  return a.month == b.month && a.day == b.day &&
         (a.year < 0 || b.year < 0 || a.year % 100 == b.year % 100);
}

template <typename T, typename Same>
bool Shared(const std::vector<T>& a, const std::vector<T>& b, Same same) {
  for (const T& x : a) {
    for (const T& y : b) {
      if (same(x, y)) return true;
    }
  }
  return false;
}

}  // namespace

std::optional<SpreadsheetValue> SpreadsheetRewrite(std::string_view before,
                                                   std::string_view after) {
  // Must come first: an unchanged value would share all its readings with itself and be reported
  // as rewritten.
  if (before == after) return std::nullopt;
  const Readings old_value = ReadingsOf(before);
  const Readings new_value = ReadingsOf(after);
  // "007" and "7" share the number 7. The old text alone decides whether it is called a
  // percentage.
  if (Shared(old_value.numbers, new_value.numbers, SameNumber)) {
    return old_value.percentage ? SpreadsheetValue::kPercentage
                                : SpreadsheetValue::kNumber;
  }
  if (Shared(old_value.dates, new_value.dates, SameDate)) {
    return SpreadsheetValue::kDate;
  }
  if (Shared(old_value.times, new_value.times, std::equal_to<int>())) {
    return SpreadsheetValue::kTime;
  }
  // A change to another value, such as "7" to "8", ends here and is no rewrite.
  return std::nullopt;
}

}  // namespace ravinelo

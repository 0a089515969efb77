#include "app/table_format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "app/table_encoding.h"
#include "pc/cp437.h"
#include "pc/utf8.h"
#include "sys/messages.h"

namespace ravinelo {
namespace {

// The columns of a table, by their header names.
enum Column { kAlternative, kAlternativeName, kRace, kHorse, kName, kColumns };
constexpr std::array<std::string_view, kColumns> kColumnNames = {
    "alternative", "alternative name", "race", "horse", "name"};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The glyph of 0x1A: a name file ends at that byte.
constexpr char32_t kEndOfFileGlyph = 0x2192;

// ---- Reading records -------------------------------------------------------

// One line of a table (more than one when a quoted field holds line ends),
// split into its fields.
struct Record {
  int line = 0;
  std::vector<std::string> fields;
  std::string problem;  // a fault of its syntax; empty if none
};

// Splits a table into records: fields apart by `separator`, a field that
// begins with a double quote runs to the next lone double quote (a doubled
// one is a double quote of the value) and may hold separators and line ends.
// CR LF, LF and a CR alone end a line; blank lines are skipped.
class RecordReader {
 public:
  RecordReader(std::string_view text, char separator)
      : text_(text), separator_(separator) {}

  bool Next(Record& record) {
    while (pos_ < text_.size() && IsLineEnd(text_[pos_])) TakeLineEnd();
    if (pos_ == text_.size()) return false;
    record = Record{line_, {}, {}};
    for (;;) {
      std::string field;
      // A separator may be the last byte of the text: an empty field ends it.
      if (pos_ < text_.size() && text_[pos_] == '"') {
        if (!TakeQuoted(field)) {
          record.problem = Message("a double quote is opened and never closed");
          return true;
        }
        if (pos_ < text_.size() && text_[pos_] != separator_ &&
            !IsLineEnd(text_[pos_])) {
          record.problem =
              Message("text after the closing double quote of a field");
          while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
          TakeLineEnd();
          return true;
        }
      } else {
        while (pos_ < text_.size() && text_[pos_] != separator_ &&
               !IsLineEnd(text_[pos_])) {
          field += text_[pos_++];
        }
      }
      record.fields.push_back(std::move(field));
      if (pos_ < text_.size() && text_[pos_] == separator_) {
        ++pos_;
        continue;
      }
      TakeLineEnd();
      return true;
    }
  }

 private:
  static bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

  // Takes CR LF, LF or CR, if one is next.
  void TakeLineEnd() {
    if (pos_ == text_.size()) return;
    if (text_[pos_] == '\r') {
      ++pos_;
      if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      ++line_;
    } else if (text_[pos_] == '\n') {
      ++pos_;
      ++line_;
    }
  }

  // Takes a quoted field from its opening quote; false when it is never
  // closed (the rest of the text is taken).
  bool TakeQuoted(std::string& field) {
    ++pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '"') {
          field += '"';
          ++pos_;
          continue;
        }
        return true;
      }
      if (IsLineEnd(c)) {
        const std::size_t start = pos_;
        TakeLineEnd();
        field.append(text_.substr(start, pos_ - start));
        continue;
      }
      field += c;
      ++pos_;
    }
    return false;
  }

  std::string_view text_;
  char separator_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// ---- Checking fields -------------------------------------------------------

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The number of `field` (spaces around it allowed) if it is a whole number
// from 1 to `highest`.
std::optional<int> NumberIn(std::string_view field, int highest) {
  field = TrimSpaces(field);
  if (field.empty() || field.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > highest) return std::nullopt;
  return value;
}

// The code-page-437 bytes of the UTF-8 name `field`, or why it cannot be a
// name: a name file has no way to carry a double quote, 0x1A or NUL.
std::optional<std::string> NameBytes(std::string_view field,
                                     std::string& reason) {
  std::string bytes;
  std::size_t i = 0;
  while (i < field.size()) {
    const std::optional<char32_t> code_point = NextUtf8(field, i);
    if (!code_point) {
      reason = Message("the name is not UTF-8");
      return std::nullopt;
    }
    if (*code_point == '"') {
      reason = Message("a name cannot hold a double quote");
    } else if (*code_point == 0) {
      reason = Message("a name cannot hold a NUL character");
    } else if (*code_point == kEndOfFileGlyph) {
      reason = Message(
          "a name cannot hold \xE2\x86\x92 (byte 0x1A, the end of a name "
          "file)");
    } else if (*code_point == '\r' || *code_point == '\n') {
      reason = Message("a name cannot hold a line break");
    } else if (const auto byte = Cp437FromCodePoint(*code_point)) {
      bytes += static_cast<char>(*byte);
      continue;
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X",
                    static_cast<unsigned>(*code_point));
      reason = Message("character {1} is not in code page 437", {code});
    }
    return std::nullopt;
  }
  return bytes;
}

// Which column each header field names; a fault of the header otherwise.
std::optional<std::vector<Column>> HeaderColumns(const Record& header,
                                                 std::string& reason) {
  std::vector<Column> columns;
  std::array<bool, kColumns> seen{};
  for (const std::string& field : header.fields) {
    const std::string name = AsciiLower(TrimSpaces(field));
    const auto found =
        std::find(kColumnNames.begin(), kColumnNames.end(), name);
    if (found == kColumnNames.end()) {
      reason = Message(
          "unknown column {1} in the header (alternative, alternative name, "
          "race, horse, name)",
          {Shown(field)});
      return std::nullopt;
    }
    const auto column = static_cast<Column>(found - kColumnNames.begin());
    if (seen[column]) {
      reason = Message("column '{1}' twice in the header", {*found});
      return std::nullopt;
    }
    seen[column] = true;
    columns.push_back(column);
  }
  for (int column = 0; column < kColumns; ++column) {
    if (!seen[column] && column != kAlternativeName) {
      reason =
          Message("the header has no column '{1}'", {kColumnNames[column]});
      return std::nullopt;
    }
  }
  return columns;
}

// The row of `record`, or why it is none.
std::optional<NameRow> RowOf(const Record& record,
                             const std::vector<Column>& columns,
                             std::string& reason) {
  if (record.fields.size() != columns.size()) {
    reason = PluralMessage(
        "{1} field where the header has {2}",
        "{1} fields where the header has {2}", record.fields.size(),
        {std::to_string(record.fields.size()), std::to_string(columns.size())});
    return std::nullopt;
  }
  std::array<const std::string*, kColumns> fields{};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    fields[columns[i]] = &record.fields[i];
  }
  NameRow row;
  row.line = record.line;
  const auto alternative = NumberIn(*fields[kAlternative], kAlternatives);
  if (!alternative) {
    reason = Message("unknown alternative {1} (1 to 3)",
                     {Shown(*fields[kAlternative])});
    return std::nullopt;
  }
  row.alternative = *alternative;
  if (fields[kAlternativeName] != nullptr) {
    const std::string_view given = TrimSpaces(*fields[kAlternativeName]);
    const std::string_view own = AlternativeName(row.alternative);
    if (!given.empty() && given != own) {
      reason = Message("alternative {1} is {2}, not {3}",
                       {std::to_string(row.alternative), own, Shown(given)});
      return std::nullopt;
    }
  }
  const auto race = NumberIn(*fields[kRace], kRaces);
  if (!race) {
    reason = Message("unknown race {1} (1 to 5)", {Shown(*fields[kRace])});
    return std::nullopt;
  }
  row.race = *race;
  const auto horse = NumberIn(*fields[kHorse], kHorsesPerRace);
  if (!horse) {
    reason = Message("unknown horse {1} (1 to 8)", {Shown(*fields[kHorse])});
    return std::nullopt;
  }
  row.horse = *horse;
  std::optional<std::string> name = NameBytes(*fields[kName], reason);
  if (!name) return std::nullopt;
  row.name = std::move(*name);
  return row;
}

}  // namespace

// A field shown in a report: at most 20 characters of it, in quotes. (The
// program's shell lines escape control bytes.)
std::string Shown(std::string_view field) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const bool continuation =
        (static_cast<unsigned char>(field[i]) & 0xC0) == 0x80;
    if (!continuation && ++characters > 20) {
      return "'" + std::string(field.substr(0, i)) + "...'";
    }
  }
  return "'" + std::string(field) + "'";
}

std::string NameTableText(const NameTable& names, TableFormat format) {
  const bool csv = format == TableFormat::kCsv;
  const char separator = csv ? ',' : '\t';
  const std::string_view line_end = format == TableFormat::kTsv ? "\n" : "\r\n";
  std::string text;
  for (int column = 0; column < kColumns; ++column) {
    if (column > 0) text += separator;
    text += kColumnNames[column];
  }
  text += line_end;
  for (int alternative = 1; alternative <= kAlternatives; ++alternative) {
    for (int race = 1; race <= kRaces; ++race) {
      for (int horse = 1; horse <= kHorsesPerRace; ++horse) {
        text += std::to_string(alternative);
        text += separator;
        text += AlternativeName(alternative);
        text += separator;
        text += std::to_string(race);
        text += separator;
        text += std::to_string(horse);
        text += separator;
        // No glyph is a double quote but that of the double quote itself,
        // which no name read from a file holds.
        if (csv) text += '"';
        text += Cp437ToUtf8(names.Get(alternative, NameSlot(race, horse)));
        if (csv) text += '"';
        text += line_end;
      }
    }
  }
  return format == TableFormat::kSpreadsheet ? Utf16LittleEndian(text) : text;
}

ParsedTable ParseNameTable(std::string_view text) {
  ParsedTable table;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(3);
  const std::string_view first_line =
      text.substr(0, text.find_first_of("\r\n"));
  // A spreadsheet set to a language whose decimal mark is the comma (Finnish
  // among them) saves its CSV with semicolons.
  const bool tabs = first_line.find('\t') != std::string_view::npos;
  const bool semicolons = first_line.find(';') != std::string_view::npos &&
                          first_line.find(',') == std::string_view::npos;
  const char separator = tabs ? '\t' : semicolons ? ';' : ',';
  RecordReader reader(text, separator);
  Record record;
  if (!reader.Next(record)) {
    table.problems.push_back(
        {1, Message("the table is empty: no header line")});
    return table;
  }
  std::string reason = record.problem;
  std::optional<std::vector<Column>> columns;
  if (reason.empty()) columns = HeaderColumns(record, reason);
  if (!columns) {
    table.problems.push_back({record.line, reason});
    return table;
  }
  std::map<std::tuple<int, int, int>, int> first_lines;
  while (reader.Next(record)) {
    reason = record.problem;
    std::optional<NameRow> row;
    if (reason.empty()) row = RowOf(record, *columns, reason);
    if (!row) {
      table.problems.push_back({record.line, reason});
      continue;
    }
    const auto [first, inserted] = first_lines.try_emplace(
        std::tuple(row->alternative, row->race, row->horse), row->line);
    if (!inserted) {
      table.problems.push_back(
          {row->line,
           Message(
               "alternative {1}, race {2}, horse {3} again (first on "
               "line {4})",
               {std::to_string(row->alternative), std::to_string(row->race),
                std::to_string(row->horse), std::to_string(first->second)})});
      continue;
    }
    table.rows.push_back(std::move(*row));
  }
  return table;
}

}  // namespace ravinelo

// The table of names as text: one name a line with its alternative, race
// and horse, as CSV (RFC 4180) or tab-separated values, written and read.
// Each byte of a name is written as its code-page-437 glyph and read back
// from it, one to one, so that a table written and read back gives the
// same bytes.
#ifndef RAVINELO_APP_TABLE_FORMAT_H_
#define RAVINELO_APP_TABLE_FORMAT_H_

#include <string>
#include <string_view>
#include <vector>

#include "names/name_table.h"

namespace ravinelo {

// kSpreadsheet: tab-separated, CR LF, UTF-16 (little-endian) after its
// byte order mark, as spreadsheets take a table in any language without
// asking for its separator or its encoding.
enum class TableFormat { kCsv, kTsv, kSpreadsheet };

// The header line and the 120 rows, in alternative, race and horse order.
// CSV: comma-separated, the names in double quotes, CR LF line ends. TSV:
// tab-separated, LF line ends; no glyph of a name is a tab or a line end,
// so nothing needs quoting.
std::string NameTableText(const NameTable& names, TableFormat format);

// A row of a table as read: where it starts and the name it gives.
struct NameRow {
  int line = 0;
  int alternative = 0;
  int race = 0;
  int horse = 0;
  std::string name;  // code-page-437 bytes
};

// A fault of a table: the line it is on and what is wrong, one phrase.
struct TableProblem {
  int line = 0;
  std::string reason;
};

struct ParsedTable {
  std::vector<NameRow> rows;
  std::vector<TableProblem> problems;  // in line order; at most one a line
};

// Reads a table such as NameTableText writes, or a spreadsheet saves: CSV
// or TSV, told apart by a tab in the header line (a header with semicolons
// and no comma: CSV with semicolons); a byte order mark, CR LF,
// LF or CR line ends, quoted fields (doubled quotes inside) and blank lines
// are taken; the header names the columns in any order ("alternative name"
// may be left out); rows in any order and any subset of the 120. Each row's
// numbers, its alternative's name and its name (UTF-8 that code page 437
// has, without a double quote, the glyph of 0x1A or NUL) are checked, and a
// row that repeats a horse is a fault. A name's length is not checked here
// (see ImportNames).
ParsedTable ParseNameTable(std::string_view text);

// A field shown in a report: in quotes, at most 20 characters of it.
std::string Shown(std::string_view field);

}  // namespace ravinelo

#endif  // RAVINELO_APP_TABLE_FORMAT_H_

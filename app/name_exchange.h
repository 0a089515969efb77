// The 120 names as a UTF-8 table, out and in, without any screen: one name a
// line with its alternative, race and horse, as CSV (RFC 4180) or
// tab-separated values. Each byte of a name is written as its code-page-437
// glyph and read back from it, one to one, so that a table written and read
// back gives the same bytes. Both read and write the name files with the
// editor's own load and save.
#ifndef RAVINELO_APP_NAME_EXCHANGE_H_
#define RAVINELO_APP_NAME_EXCHANGE_H_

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

// What a command writes to standard output and standard error, and its exit
// status.
struct ExchangeOutcome {
  int exit_status = 0;
  std::string out;
  std::string err;
};

// Reads the three name files of the current directory and gives them as a
// table. A file the editor would stop on gives "ravinelo: FILE: reason" and
// exit status 1.
ExchangeOutcome ExportNames(TableFormat format);

// Reads the three name files, checks `table` (the bytes of the file that
// `label` names: UTF-8, UTF-16 with its byte order mark, or Windows-1252
// with a line that says so) against them, and saves, with the editor's
// save, each alternative whose names the table changes, with a line for
// each file written ("HORSES1.DAT: 2 names changed"); a table that changes
// nothing writes nothing and says so. A new name may be at most as long as
// a reply (255 bytes); a longer one that is already the name there passes,
// so that any file exported reads back. A new name that is the old one as
// a spreadsheet writes it back after reading it as a number, a date, a
// time or a percentage is a fault, unless `as_is`. Every fault of the
// table is reported as "LABEL:LINE: reason" with exit status 1 before
// anything is written. `dry_run` prints the changes ("old" → "new", one
// line each) instead of saving.
ExchangeOutcome ImportNames(std::string_view table, std::string_view label,
                            bool dry_run, bool as_is = false);

// The largest table read: far more than 120 rows of 255-character names.
inline constexpr std::size_t kTableByteLimit = 1024 * 1024;

// Reads the table file `path` whole ("-" for standard input), at most
// kTableByteLimit bytes. False with `error` ("FILE: reason") otherwise.
bool ReadTableFile(const std::string& path, std::string& text,
                   std::string& error);

// What the reports call the table file `path`.
std::string TableLabel(const std::string& path);

}  // namespace ravinelo

#endif  // RAVINELO_APP_NAME_EXCHANGE_H_

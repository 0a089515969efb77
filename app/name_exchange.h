// The 120 names out to a table and in from one, without any screen: both
// read and write the name files with the editor's own load and save; the
// import checks the whole table first and saves only what it changes.
#ifndef RAVINELO_APP_NAME_EXCHANGE_H_
#define RAVINELO_APP_NAME_EXCHANGE_H_

#include <string>
#include <string_view>

#include "app/table_format.h"

namespace ravinelo {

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

}  // namespace ravinelo

#endif  // RAVINELO_APP_NAME_EXCHANGE_H_

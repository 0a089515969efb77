// Any bytes as a table of names: the reader never fails on them, every row
// it gives names a horse that exists, once, with a name a name file can
// carry; those rows written out again (CSV and TSV) read back as the same
// 120 names with no fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <tuple>

#include "app/table_format.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace ravinelo;
  const ParsedTable parsed = ParseNameTable(
      std::string_view(reinterpret_cast<const char*>(data), size));
  NameTable names;
  std::set<std::tuple<int, int, int>> horses;
  int line = 0;
  for (const NameRow& row : parsed.rows) {
    Check(row.alternative >= 1 && row.alternative <= kAlternatives);
    Check(row.race >= 1 && row.race <= kRaces);
    Check(row.horse >= 1 && row.horse <= kHorsesPerRace);
    Check(horses.insert({row.alternative, row.race, row.horse}).second);
    Check(row.line > line);
    line = row.line;
    for (char byte : row.name) {
      Check(byte != '"' && byte != '\x1A' && byte != '\0');
    }
    names.Replace(row.alternative, NameSlot(row.race, row.horse), row.name);
  }
  for (const TableFormat format : {TableFormat::kCsv, TableFormat::kTsv}) {
    const ParsedTable again = ParseNameTable(NameTableText(names, format));
    Check(again.problems.empty());
    Check(again.rows.size() == 120);
    for (const NameRow& row : again.rows) {
      Check(row.name ==
            names.Get(row.alternative, NameSlot(row.race, row.horse)));
    }
  }
  return 0;
}

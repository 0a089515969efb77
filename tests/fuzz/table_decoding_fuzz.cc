// Any bytes as the file of an import: decoding never fails on them, gives
// UTF-8 (the bytes themselves when they are UTF-8) or one bad line within
// the table, and the reading of spreadsheet values finds no rewrite of a
// text into itself and never overflows on the halves of the bytes as two
// names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/spreadsheet_values.h"
#include "app/table_encoding.h"
#include "pc/utf8.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace ravinelo;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const DecodedTable decoded = DecodeTable(bytes);
  if (decoded.bad_line != 0) {
    Check(decoded.text.empty());
    Check(decoded.bad_line >= 1 &&
          static_cast<std::size_t>(decoded.bad_line) <= size + 1);
  } else {
    for (std::size_t i = 0; i < decoded.text.size();) {
      Check(NextUtf8(decoded.text, i).has_value());
    }
    if (decoded.encoding == TableEncoding::kUtf8) Check(decoded.text == bytes);
  }
  const std::string_view before = bytes.substr(0, size / 2);
  const std::string_view after = bytes.substr(size / 2);
  SpreadsheetRewrite(before, after);
  Check(!SpreadsheetRewrite(before, before).has_value());
  return 0;
}

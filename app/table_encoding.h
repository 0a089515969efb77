// The character encodings a table of names comes in: UTF-8 (what the export
// writes), Windows-1252 (what a spreadsheet on Windows saves as plain CSV)
// and UTF-16 with its byte order mark (what Excel saves as "Unicode text");
// and UTF-16 out again, for the export that spreadsheets open as it is.
#ifndef RAVINELO_APP_TABLE_ENCODING_H_
#define RAVINELO_APP_TABLE_ENCODING_H_

#include <string>
#include <string_view>

namespace ravinelo {

enum class TableEncoding { kUtf8, kWindows1252, kUtf16 };

struct DecodedTable {
  TableEncoding encoding = TableEncoding::kUtf8;
  std::string text;  // UTF-8
  // Not 0 when the bytes are none of the encodings: the first line (1 on)
  // that is not UTF-8 (or, after a UTF-16 byte order mark, not UTF-16).
  int bad_line = 0;
};

// The table `bytes` as UTF-8: UTF-16 (little- or big-endian) when it starts
// with that byte order mark (each byte order mark left out), as it is when
// it is UTF-8 (a UTF-8 byte order mark stays), otherwise Windows-1252 when
// every byte is one of its characters.
DecodedTable DecodeTable(std::string_view bytes);

// UTF-8 `text` as UTF-16, little-endian, after its byte order mark.
std::string Utf16LittleEndian(std::string_view text);

}  // namespace ravinelo

#endif  // RAVINELO_APP_TABLE_ENCODING_H_

// The field reader on a real file, read in blocks as small as the first byte
// says (1 to 64 bytes), so that every kind of field, separator and line end
// crosses block boundaries, against the same bytes read from memory in one
// piece: both give the same fields and stop with the same error. The first
// byte also chooses the way of reading (see field_reading.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/field_reader.h"
#include "tests/fuzz/field_reading.h"
#include "tests/support/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const ravinelo::testing::ScratchDir scratch;
  using ravinelo::fuzzing::Check;
  if (size == 0) return 0;
  const auto way = ravinelo::fuzzing::WayOf(data[0]);
  const std::size_t block_size = 1 + data[0] / 3 % 64;
  // Files of up to 512 bytes: enough for every construct to meet a block
  // boundary, and few enough reads that a run stays quick.
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1,
                               std::min<std::size_t>(size - 1, 512));
  ravinelo::testing::WriteBytes("FIELDS.DAT", bytes);

  ravinelo::FieldReader from_file("FIELDS.DAT", block_size);
  const auto read = ravinelo::fuzzing::ReadAll(from_file, way, bytes.size());
  ravinelo::FieldReader from_memory =
      ravinelo::FieldReader::FromBytes(std::string(bytes));
  const auto expected =
      ravinelo::fuzzing::ReadAll(from_memory, way, bytes.size());
  Check(read.texts == expected.texts);
  Check(read.numbers == expected.numbers);
  Check(read.at_end == expected.at_end);
  Check(read.error == expected.error);
  return 0;
}

// The field reader on a real file, read in blocks of 1 to 61 bytes (the
// file's length chooses), so that every kind of field, separator and line
// end crosses block boundaries, against the same bytes read from memory in
// one piece: both give the same fields and stop with the same error. The
// first byte chooses the way of reading (see field_reading.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/field_reader.h"
#include "tests/fuzz/field_reading.h"
#include "tests/support/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const ravinelo::testing::ScratchDir scratch;
  using ravinelo::fuzzing::Check;
  if (size == 0) return 0;
  const auto way = ravinelo::fuzzing::WayOf(data[0]);
  // Files of up to 512 bytes: enough for every construct to meet a block
  // boundary, and few enough reads that a run stays quick.
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1,
                               std::min<std::size_t>(size - 1, 512));
  ravinelo::testing::WriteBytes("FIELDS.DAT", bytes);
  // From the length rather than a byte of its own, which would stay with
  // the seeds' values through most mutations.
  const std::size_t block_size = 1 + bytes.size() % 61;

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

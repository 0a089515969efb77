// The field reader over arbitrary bytes held in memory, read the way the
// first byte chooses (as a name file, as the palette, or both kinds of field
// in turn). A stop with one of the reader's own error numbers is an expected
// outcome; every text is shorter than the field limit and holds no byte that
// the reader drops or ends the file at; anything else is a fault. (Fields at
// the 32,767-byte limit would make every run as slow as a hundred others;
// the unit tests try that limit.)
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/field_reader.h"
#include "runtime/stops.h"
#include "tests/fuzz/field_reading.h"

namespace {

namespace error = ravinelo::error;
using ravinelo::fuzzing::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const auto way = ravinelo::fuzzing::WayOf(data[0]);
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  ravinelo::FieldReader reader = ravinelo::FieldReader::FromBytes(bytes);
  const ravinelo::fuzzing::Outcome outcome =
      ravinelo::fuzzing::ReadAll(reader, way, bytes.size());
  const int e = outcome.error;
  Check(e == error::kInputPastEnd || e == error::kIllegalFunctionCall ||
        e == error::kOverflow || e == error::kTypeMismatch);
  if (way == ravinelo::fuzzing::Way::kNameFile) {
    Check(e == error::kInputPastEnd || e == error::kIllegalFunctionCall);
  }
  for (const std::string& text : outcome.texts) {
    Check(text.size() < ravinelo::kFieldByteLimit);
    Check(text.find('\0') == std::string::npos);
    Check(text.find('\x1A') == std::string::npos);
  }
  return 0;
}

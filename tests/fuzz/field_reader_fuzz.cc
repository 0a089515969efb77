// The field reader over arbitrary bytes: as a name file is read (AtEnd and
// ReadField), as the palette is read (ReadIntegerField only), and with both
// kinds of field taken in turn. A stop with one of the reader's own error
// numbers is an expected outcome; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "names/field_file.h"
#include "platform/stops.h"

namespace {

using ravinelo::FieldReader;
using ravinelo::Stop;
namespace error = ravinelo::error;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckStop(const Stop& stop) {
  Check(stop.kind == ravinelo::StopKind::kFatalError);
  const int n = stop.error_number;
  Check(n == error::kInputPastEnd || n == error::kIllegalFunctionCall ||
        n == error::kOverflow || n == error::kTypeMismatch);
}

void ReadAsNameFile(const std::string& bytes) {
  FieldReader reader = FieldReader::FromBytes(bytes);
  try {
    for (;;) {
      const bool at_end = reader.AtEnd();
      Check(reader.AtEnd() == at_end);  // AtEnd takes nothing
      if (at_end) break;
      const std::string field = reader.ReadField();
      Check(field.size() < ravinelo::kFieldByteLimit);
      Check(field.find('\0') == std::string::npos);
      Check(field.find('\x1A') == std::string::npos);
    }
  } catch (const Stop& stop) {
    CheckStop(stop);
    return;
  }
  // At the end every further read stops with 62.
  try {
    reader.ReadField();
    Check(false);
  } catch (const Stop& stop) {
    Check(stop.error_number == error::kInputPastEnd);
  }
}

void ReadAsNumbers(const std::string& bytes, bool mixed) {
  FieldReader reader = FieldReader::FromBytes(bytes);
  try {
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
      if (mixed && i % 2 == 1) {
        reader.ReadField();
      } else {
        reader.ReadIntegerField();
      }
    }
    Check(false);  // every read takes at least one byte
  } catch (const Stop& stop) {
    CheckStop(stop);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadAsNameFile(bytes);
  ReadAsNumbers(bytes, false);
  ReadAsNumbers(bytes, true);
  return 0;
}

// The field reader over arbitrary bytes: as a name file is read (AtEnd and
// ReadField), as the palette is read (ReadIntegerField only), and with both
// kinds of field taken in turn. A stop with one of the reader's own error
// numbers is an expected outcome; anything else is a fault.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/field_reader.h"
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

// The fields of `bytes` one at a time, ending with the error number of the
// stop (0 when AtEnd came first).
std::vector<std::string> FieldsOneByOne(const std::string& bytes,
                                        int& stop_error) {
  FieldReader reader = FieldReader::FromBytes(bytes);
  std::vector<std::string> fields;
  stop_error = 0;
  try {
    for (;;) {
      const bool at_end = reader.AtEnd();
      Check(reader.AtEnd() == at_end);  // AtEnd takes nothing
      if (at_end) break;
      fields.push_back(reader.ReadField());
      const std::string& field = fields.back();
      Check(field.size() < ravinelo::kFieldByteLimit);
      Check(field.find('\0') == std::string::npos);
      Check(field.find('\x1A') == std::string::npos);
    }
  } catch (const Stop& stop) {
    CheckStop(stop);
    stop_error = stop.error_number;
    return fields;
  }
  // At the end every further read stops with 62.
  try {
    reader.ReadField();
    Check(false);
  } catch (const Stop& stop) {
    Check(stop.error_number == error::kInputPastEnd);
  }
  return fields;
}

// As a name file is loaded: records of 40 fields, each stored as it is
// read. Gives the same fields as reading them one at a time.
void ReadAsNameFile(const std::string& bytes) {
  int one_by_one_error = 0;
  const std::vector<std::string> expected =
      FieldsOneByOne(bytes, one_by_one_error);
  FieldReader reader = FieldReader::FromBytes(bytes);
  std::array<std::string, 40> record;
  std::size_t read = 0;
  int error_number = 0;
  try {
    while (!reader.AtEnd()) {
      // Slots already read keep their values when a later field fails.
      record.fill("\x01unread");
      reader.ReadFieldsInto(record);
      for (const std::string& field : record) {
        Check(read < expected.size() && field == expected[read]);
        ++read;
      }
    }
  } catch (const Stop& stop) {
    error_number = stop.error_number;
    for (const std::string& field : record) {
      if (field == "\x01unread") break;
      Check(read < expected.size() && field == expected[read]);
      ++read;
    }
  }
  if (error_number == 0) {
    Check(read == expected.size() && one_by_one_error == 0);
  } else {
    Check(error_number == one_by_one_error || one_by_one_error == 0);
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

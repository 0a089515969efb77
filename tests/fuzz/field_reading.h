// Reading a whole field file the ways the program reads one, for the field
// reader's fuzz targets: as a name file (records of 40 texts while AtEnd is
// false), as the palette (integer fields only), or texts and integers in
// turn. Each run ends with a stop; the outcome lists what was read.
#ifndef RAVINELO_TESTS_FUZZ_FIELD_READING_H_
#define RAVINELO_TESTS_FUZZ_FIELD_READING_H_

#include <array>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "runtime/field_reader.h"
#include "runtime/stops.h"

namespace ravinelo::fuzzing {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

enum class Way { kNameFile, kPalette, kMixed };

// The way of reading that a selector byte names.
inline Way WayOf(unsigned char selector) {
  return static_cast<Way>(selector % 3);
}

struct Outcome {
  std::vector<std::string> texts;     // texts as read (name file, mixed)
  std::vector<std::int16_t> numbers;  // integers as read (palette, mixed)
  bool at_end = false;                // a name file read to its end
  int error = 0;                      // the error number of the stop
};

// Reads `reader` the given way until it stops; `limit` bounds the reads, as
// every read takes at least one byte of a file of `limit` bytes.
inline Outcome ReadAll(FieldReader& reader, Way way, std::size_t limit) {
  Outcome outcome;
  try {
    if (way == Way::kNameFile) {
      std::array<std::string, 40> record;
      for (;;) {
        const bool at_end = reader.AtEnd();
        Check(reader.AtEnd() == at_end);  // AtEnd takes nothing
        if (at_end) break;
        // Fields already read are kept when a later one fails.
        record.fill("\x01unread");
        try {
          reader.ReadFieldsInto(record);
        } catch (const Stop&) {
          for (const std::string& text : record) {
            if (text == "\x01unread") break;
            outcome.texts.push_back(text);
          }
          throw;
        }
        outcome.texts.insert(outcome.texts.end(), record.begin(), record.end());
      }
      outcome.at_end = true;
      reader.ReadField();  // past the end: must stop with 62
      Check(false);
    }
    for (std::size_t n = 0; n <= limit; ++n) {
      if (way == Way::kMixed && n % 2 == 1) {
        outcome.texts.push_back(reader.ReadField());
      } else {
        outcome.numbers.push_back(reader.ReadIntegerField());
      }
    }
    Check(false);  // a read that took no byte
  } catch (const Stop& stop) {
    Check(stop.kind == StopKind::kFatalError);
    outcome.error = stop.error_number;
  }
  // Once at the end, every further read stops with 62.
  Check(!outcome.at_end || outcome.error == error::kInputPastEnd);
  return outcome;
}

}  // namespace ravinelo::fuzzing

#endif  // RAVINELO_TESTS_FUZZ_FIELD_READING_H_

/*
 * Makes the bytes of palette and picture files in memory, for tests to write or compare.
 */
#include "support/picture_files.h"

namespace ravinelo::testing {

std::string PaletteText(const std::vector<int>& values, int per_line) {
  std::string text;
  for (std::size_t n = 0; n < values.size(); ++n) {
    text += std::to_string(values[n]);
    const bool last = n + 1 == values.size();
    // With 3 per line, n = 2, 5, 8 end a line. The last value always does, even in a short line,
    // and 0 is ruled out before the division.
    const bool line_end = last || (per_line > 0 && (n + 1) % per_line == 0);
    text += line_end ? "\r\n" : ",";
  }
  return text;
}

std::vector<int> SamplePalette() {
  std::vector<int> values;
  for (int k = 0; k < 256; ++k) {
    values.push_back(k % 64);
    // The sums wrap to stay within 0 to 63: k = 50 gives 50, 7, 28.
    values.push_back((k + 21) % 64);
    values.push_back((k + 42) % 64);
  }
  return values;
}

std::string PictureFile(std::uint16_t segment, std::uint16_t offset,
                        std::uint16_t length, std::string_view data,
                        std::uint8_t identification) {
  std::string bytes;
  bytes += static_cast<char>(identification);
  for (std::uint16_t word : {segment, offset, length}) {
    // Low byte first on any machine: 0xA000 becomes 00 A0.
    bytes += static_cast<char>(word & 0xFF);
    bytes += static_cast<char>(word >> 8);
  }
  bytes += data;
  return bytes;
}

std::string SamplePixels() {
  std::string pixels(64000, '\0');
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<char>(i % 251);
  }
  return pixels;
}

}  // namespace ravinelo::testing

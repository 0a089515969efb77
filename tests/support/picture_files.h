// Test helpers for the title picture: palette files and memory-image picture
// files.
#ifndef RAVINELO_TESTS_SUPPORT_PICTURE_FILES_H_
#define RAVINELO_TESTS_SUPPORT_PICTURE_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravinelo::testing {

// A palette file of `values`, `per_line` values to a line (0: all on one
// line), commas between values of a line, CR LF after each line.
std::string PaletteText(const std::vector<int>& values, int per_line = 3);

// 768 values: register k gets (k % 64, (k + 21) % 64, (k + 42) % 64).
std::vector<int> SamplePalette();

// A memory-image file: the header (identification, segment, offset, length)
// followed by `data`.
std::string PictureFile(std::uint16_t segment, std::uint16_t offset,
                        std::uint16_t length, std::string_view data,
                        std::uint8_t identification = 0xFD);

// 64000 pixel bytes, pixel i holding i % 251.
std::string SamplePixels();

}  // namespace ravinelo::testing

#endif  // RAVINELO_TESTS_SUPPORT_PICTURE_FILES_H_

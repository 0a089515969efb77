// The picture converter's PNG decoding on arbitrary files: a PNG may come
// from anywhere. A refusal (ToolError) is an expected outcome. A picture it
// gives has all its samples, and a palette picture written as a palette PNG
// decodes back exactly as it was; a crash or a sanitizer report is a fault.
// (The colour reduction after decoding takes a fixed-size RGBA picture,
// whatever the file held, and is left out: it would dominate the run.)
//
// The chunks' checksums are set right before the file is written, so that
// mutated chunks reach the decoder instead of stopping at their checksum.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/scratch_dir.h"
#include "tools/picture_io.h"

namespace {

constexpr std::size_t kPixels =
    std::size_t{ravinelo::kPictureWidth} * ravinelo::kPictureHeight;

void Check(bool condition) {
  if (!condition) std::abort();
}

// Each whole chunk after the signature gets the CRC of its type and data.
void SetChunkChecksums(std::string& png) {
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i]));
    };
    const std::uint32_t length =
        byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    if (length > png.size() - at - 12) return;
    const auto crc = static_cast<std::uint32_t>(::crc32(
        0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4));
    for (int i = 0; i < 4; ++i) {
      png[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
    at += length + 12;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const ravinelo::testing::ScratchDir scratch;
  std::string png(reinterpret_cast<const char*>(data), size);
  SetChunkChecksums(png);
  ravinelo::testing::WriteBytes("in.png", png);
  ravinelo::DecodedPng decoded;
  try {
    decoded = ravinelo::DecodePngFile("in.png");
  } catch (const ravinelo::ToolError& refused) {
    Check(std::string_view(refused.what()).size() > 8);
    return 0;
  }
  Check(decoded.samples.size() == (decoded.paletted ? kPixels : 4 * kPixels));
  if (!decoded.paletted) return 0;
  ravinelo::IndexedPicture picture;
  picture.palette = decoded.palette;
  picture.pixels = decoded.samples;
  ravinelo::WritePalettePng("out.png", picture);
  const ravinelo::DecodedPng back = ravinelo::DecodePngFile("out.png");
  Check(back.paletted);
  Check(back.samples == decoded.samples);
  Check(back.palette == decoded.palette);
  return 0;
}

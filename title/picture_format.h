// The title picture's two files as bytes: the palette file, 768 integer
// fields (red, green and blue of each of the 256 colour registers), and the
// picture file, a memory image (7-byte header: identification byte, then
// segment, offset and length as little-endian words; then the data) that is
// loaded straight into the graphics frame buffer.
#ifndef RAVINELO_TITLE_PICTURE_FORMAT_H_
#define RAVINELO_TITLE_PICTURE_FORMAT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "pc/colour_registers.h"
#include "pc/pc.h"
#include "runtime/field_reader.h"

namespace ravinelo {

inline constexpr int kPaletteFields = 768;
using Palette = std::array<Rgb6, kPaletteFields / 3>;

// The palette from the next 768 integer fields of `reader`. Each component
// keeps the low 6 bits of its field's value, as the colour register that
// receives it does (64 gives 0, -1 gives 63). Stops as the reader does.
Palette ReadPalette(FieldReader& reader);
// ReadPalette on the bytes of a palette file.
Palette ParsePalette(std::string bytes);

inline constexpr std::size_t kPictureHeaderSize = 7;
inline constexpr std::uint16_t kFrameBufferSegment = 0xA000;

struct PictureHeader {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::uint16_t length = 0;  // data bytes after the header
};

// The header at the start of a picture file (its identification byte is not
// looked at).
PictureHeader ParsePictureHeader(
    std::span<const std::uint8_t, kPictureHeaderSize> bytes);

enum class PictureFault {
  kNone,
  kShortHeader,   // fewer than 7 bytes
  kWrongSegment,  // a segment other than the frame buffer's
  kPastWindow,    // offset + length past the 65536-byte window
  kShortData,     // fewer data bytes than the header says
};

// Whether the data of `header` lie in the frame buffer: kNone, kWrongSegment
// or kPastWindow.
PictureFault CheckPictureHeader(const PictureHeader& header);

// Puts the data of the picture file `bytes` into `frame_buffer` as loading
// the file does: nothing for a short or refused header, else the data bytes
// that are there, which are fewer than the header says for kShortData.
PictureFault PlacePicture(std::span<const std::uint8_t> bytes,
                          FrameBuffer& frame_buffer);

}  // namespace ravinelo

#endif  // RAVINELO_TITLE_PICTURE_FORMAT_H_

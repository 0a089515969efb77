/*
 * Decodes palette fields into 6-bit colours and picture bytes into frame buffer contents.
 * PlacePicture chains the steps: it parses the header, checks it and only then copies, because the
 * check is what keeps the copy inside the buffer.
 */
#include "title/picture_format.h"

#include <algorithm>
#include <utility>

namespace ravinelo {
namespace {

std::uint16_t Word(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

Palette ReadPalette(FieldReader& reader) {
  Palette palette{};
  for (Rgb6& colour : palette) {
    // The order of this list is the order of the fields in the file, since each step consumes one
    // field.
    for (std::uint8_t* component : {&colour.red, &colour.green, &colour.blue}) {
      *component = static_cast<std::uint8_t>(reader.ReadIntegerField() & 0x3F);
    }
  }
  return palette;
}

Palette ParsePalette(std::string bytes) {
  FieldReader reader = FieldReader::FromBytes(std::move(bytes));
  return ReadPalette(reader);
}

PictureHeader ParsePictureHeader(
    std::span<const std::uint8_t, kPictureHeaderSize> bytes) {
  return {Word(&bytes[1]), Word(&bytes[3]), Word(&bytes[5])};
}

PictureFault CheckPictureHeader(const PictureHeader& header) {
  if (header.segment != kFrameBufferSegment) {
    return PictureFault::kWrongSegment;
  }
  // The sum is taken as std::size_t so that it cannot wrap at 16 bits: offset 0xFFFF with length 2
  // gives 65537 and is refused, not 1.
  if (std::size_t{header.offset} + header.length > kFrameBufferSize) {
    return PictureFault::kPastWindow;
  }
  return PictureFault::kNone;
}

PictureFault PlacePicture(std::span<const std::uint8_t> bytes,
                          FrameBuffer& frame_buffer) {
  if (bytes.size() < kPictureHeaderSize) return PictureFault::kShortHeader;
  const PictureHeader header =
      ParsePictureHeader(bytes.first<kPictureHeaderSize>());
  const PictureFault fault = CheckPictureHeader(header);
  if (fault != PictureFault::kNone) return fault;
  const auto data = bytes.subspan(kPictureHeaderSize);
  // Bytes beyond the header's length are ignored; with length 100 and 60 data bytes, 60 are copied
  // and kShortData is returned.
  const std::size_t present = std::min<std::size_t>(data.size(), header.length);
  std::copy_n(data.begin(), present, frame_buffer.begin() + header.offset);
  return present < header.length ? PictureFault::kShortData
                                 : PictureFault::kNone;
}

}  // namespace ravinelo

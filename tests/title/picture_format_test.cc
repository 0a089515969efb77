/*
 * Checks the parsing of palette text and the placing of a picture file's bytes, all from strings
 * in memory. ParsePalette reports a bad palette by a fatal stop, whose number FatalErrorOf hands
 * back, whereas PlacePicture returns a PictureFault and writes to the frame buffer it is given.
 * Both the fault and the whole buffer are compared, since a short picture still leaves its bytes
 * behind.
 */
#include "title/picture_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/stops.h"
#include "support/picture_files.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::FatalErrorOf;
using testing::PaletteText;
using testing::PictureFile;

TEST(PaletteFormatTest, ComponentsKeepTheirLowSixBits) {
  std::vector<int> values(768, 0);
  values[0] = 63;
  values[1] = 64;
  values[2] = -1;
  // 0x1FF is 511, or 7 * 64 + 63, so it keeps 63; -1 has all its bits set and keeps 63 too.
  values[3] = 0x1FF;
  values[767] = 42;
  const Palette palette = ParsePalette(PaletteText(values, 0));
  EXPECT_EQ(palette[0], (Rgb6{63, 0, 63}));
  EXPECT_EQ(palette[1], (Rgb6{63, 0, 0}));
  EXPECT_EQ(palette[255], (Rgb6{0, 0, 42}));
}

TEST(PaletteFormatTest, ShortOrMalformedPaletteStops) {
  const std::vector<int> short_values(767, 1);
  EXPECT_EQ(FatalErrorOf([&] { ParsePalette(PaletteText(short_values)); }),
            error::kInputPastEnd);
  std::vector<int> values(768, 1);
  // There are enough values here, so 40000 itself must cause the stop: it does not fit a signed
  // 16-bit integer.
  values[100] = 40000;
  EXPECT_EQ(FatalErrorOf([&] { ParsePalette(PaletteText(values)); }),
            error::kOverflow);
}

TEST(PictureFormatTest, PlacesTheDataWhereTheHeaderSays) {
  // Offset 65534 with length 2 ends exactly at 65536, the window's end, while 65535 with length 2
  // needs one byte more and places nothing.
  const struct {
    const char* label;
    std::string bytes;
    PictureFault fault;
    std::size_t offset;  // where the data bytes appear
    std::string placed;
  } kCases[] = {
      {"whole screen", PictureFile(0xA000, 0, 3, "abc"), PictureFault::kNone, 0,
       "abc"},
      {"at an offset, bytes after the data ignored",
       PictureFile(0xA000, 1000, 2, "xyz"), PictureFault::kNone, 1000, "xy"},
      {"up to the window's end", PictureFile(0xA000, 65534, 2, "ef"),
       PictureFault::kNone, 65534, "ef"},
      {"fewer data than the header says", PictureFile(0xA000, 10, 5, "pq"),
       PictureFault::kShortData, 10, "pq"},
      {"identification byte not looked at",
       PictureFile(0xA000, 0, 1, "k", 0x00), PictureFault::kNone, 0, "k"},
      {"short header", PictureFile(0xA000, 0, 1, "").substr(0, 6),
       PictureFault::kShortHeader, 0, ""},
      {"other segment", PictureFile(0xB800, 0, 1, "z"),
       PictureFault::kWrongSegment, 0, ""},
      {"past the window", PictureFile(0xA000, 65535, 2, "zz"),
       PictureFault::kPastWindow, 0, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    FrameBuffer frame_buffer{};
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    EXPECT_EQ(PlacePicture({data, c.bytes.size()}, frame_buffer), c.fault);
    // Starting from zeros, the expected buffer also shows that bytes outside the placed range stay
    // as they were.
    FrameBuffer expected{};
    for (std::size_t i = 0; i < c.placed.size(); ++i) {
      expected[c.offset + i] = static_cast<std::uint8_t>(c.placed[i]);
    }
    EXPECT_TRUE(frame_buffer == expected);
  }
}

}  // namespace
}  // namespace ravinelo

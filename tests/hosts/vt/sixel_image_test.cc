#include "hosts/vt/sixel_image.h"

#include <gtest/gtest.h>

#include <string>

namespace ravinelo {
namespace {

// The pixel data: from the first colour selected that is not defined.
std::string DataOf(const std::string& sixels) {
  for (std::size_t at = sixels.find('#'); at != std::string::npos;
       at = sixels.find('#', at + 1)) {
    const std::size_t end = sixels.find_first_not_of("0123456789", at + 1);
    if (end != std::string::npos && sixels[end] != ';')
      return sixels.substr(at);
  }
  return {};
}

std::string Sixels(const SixelImage& image, const ColourRegisters& colours) {
  std::string out;
  image.Append(colours, out);
  return out;
}

TEST(SixelImageTest, PixelsAreBandsOfSixRowsPerColourWithThePalette) {
  FrameBuffer pixels{};
  pixels[0] = 5;  // top left
  ColourRegisters colours;
  colours.SetRegister(0, {0, 0, 0});
  colours.SetRegister(5, {63, 32, 1});
  // 4 x 6: one band; register 0 in all but the top left pixel.
  const SixelImage image(pixels, 4, 6);
  EXPECT_EQ(Sixels(image, colours),
            "\"1;1;4;6"
            "#0;2;0;0;0#5;2;100;51;2"
            "#0}~~~$#5@");
}

TEST(SixelImageTest, RunsAreRepeatedAndBandsFollowEachOther) {
  FrameBuffer pixels{};
  for (int x = 0; x < kPictureWidth; ++x) pixels[175 * kPictureWidth + x] = 9;
  ColourRegisters colours;
  // 10 x 8: the second band holds rows 6 and 7, the nearest pixels of
  // picture rows 150 and 175.
  const SixelImage image(pixels, 10, 8);
  const std::string out = Sixels(image, colours);
  EXPECT_EQ(out.substr(out.find("#0!")), "#0!10~-#0!10@$#9!10A");
}

TEST(SixelImageTest, NewColoursChangeOnlyThePalette) {
  FrameBuffer pixels{};
  for (std::size_t i = 0; i < 64000; ++i) pixels[i] = i % 3 == 0 ? 200 : 7;
  ColourRegisters colours;
  const SixelImage image(pixels, 640, 400);
  const std::string before = Sixels(image, colours);
  colours.SetRegister(200, {1, 2, 3});
  const std::string after = Sixels(image, colours);
  ASSERT_FALSE(DataOf(before).empty());
  EXPECT_EQ(DataOf(before), DataOf(after));
  EXPECT_NE(before, after);
  EXPECT_NE(after.find("#200;2;2;3;5"), std::string::npos);
  // Only the registers the picture uses are defined.
  EXPECT_EQ(after.find("#0;"), std::string::npos);
}

}  // namespace
}  // namespace ravinelo

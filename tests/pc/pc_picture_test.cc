#include <gtest/gtest.h>

#include <vector>

#include "pc/picture.h"

namespace ravinelo {
namespace {

TEST(PictureRgbTest, SixBitComponentsSpanTheEightBitRange) {
  const struct {
    int six, eight;
  } cases[] = {{0, 0}, {1, 4}, {31, 125}, {32, 129}, {62, 250}, {63, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(Component8(static_cast<std::uint8_t>(c.six)), c.eight) << c.six;
  }
}

TEST(PictureRgbTest, EachPixelShowsTheRegisterItNames) {
  FrameBuffer frame_buffer{};
  ColourRegisters colours;
  colours.SetRegister(0, {0, 0, 0});
  colours.SetRegister(7, {63, 32, 1});
  colours.SetRegister(255, {10, 20, 30});
  frame_buffer[1] = 7;                  // row 0, column 1
  frame_buffer[199 * 320 + 319] = 255;  // last pixel
  frame_buffer[64000] = 7;              // beyond the picture: not shown
  const auto rgb = PictureRgb(frame_buffer, colours);
  ASSERT_EQ(rgb.size(), 320u * 200u * 3u);
  EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 6),
            (std::vector<std::uint8_t>{0, 0, 0, 255, 129, 4}));
  EXPECT_EQ(std::vector<std::uint8_t>(rgb.end() - 3, rgb.end()),
            (std::vector<std::uint8_t>{40, 80, 121}));
  // A register change recolours every pixel naming it.
  colours.SetRegister(0, {63, 63, 63});
  EXPECT_EQ(PictureRgb(frame_buffer, colours)[0], 255);
}

TEST(FitPictureTest, LargestCentredFourToThreeRectangle) {
  const struct {
    int columns, rows, cell_width, cell_height;
    CellRect fit;
  } cases[] = {
      // 80 x 25 cells of 1:2: the height decides, 66.7 columns round to 67.
      {80, 25, 8, 16, {6, 0, 67, 25}},
      {80, 25, 10, 20, {6, 0, 67, 25}},
      // Tall terminal: the width decides, the picture is centred vertically.
      {80, 60, 8, 16, {0, 15, 80, 30}},
      {200, 50, 9, 18, {33, 0, 133, 50}},
      // Square cells of one pixel: exactly 4:3.
      {640, 480, 1, 1, {0, 0, 640, 480}},
      {1000, 480, 1, 1, {180, 0, 640, 480}},
      // Unknown cell size counts as 1:2.
      {80, 25, 0, 0, {6, 0, 67, 25}},
      // Tiny and empty terminals.
      {1, 1, 8, 16, {0, 0, 1, 1}},
      {0, 25, 8, 16, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitPicture(c.columns, c.rows, c.cell_width, c.cell_height), c.fit)
        << c.columns << "x" << c.rows << " cells of " << c.cell_width << "x"
        << c.cell_height;
  }
}

}  // namespace
}  // namespace ravinelo

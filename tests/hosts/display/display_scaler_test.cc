#include "hosts/display/display_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "hosts/display/display_painter.h"
#include "hosts/display/test_images.h"
#include "runtime/display.h"

namespace ravinelo {
namespace {

// The title picture scaled onto a plain surface.
class ScalerTest : public ::testing::Test {
 protected:
  // Columns of the picture alternate between two colours, the hardest case
  // for sharpness; rows 100 to 199 are another pair.
  void SetUp() override {
    SetDisplayMode(pc_, 13);
    pc_.colours.SetRegister(1, {63, 0, 0});
    pc_.colours.SetRegister(2, {0, 0, 63});
    pc_.colours.SetRegister(3, {63, 63, 63});
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        pc_.frame_buffer[y * 320 + x] =
            static_cast<std::uint8_t>(y < 100 ? 1 + x % 2 : (x % 2 ? 3 : 0));
      }
    }
    picture_ = NewSurface(kTextWidth, kTextHeight);
    PaintDisplay(pc_, {}, picture_.get());
  }

  Surface Scale(int width, int height) {
    Surface out = NewSurface(width, height);
    FillPixels(out.get(), Argb(0, 255, 0));
    scaler_.Draw(picture_.get(), 320, 200, out.get());
    return out;
  }

  Pc pc_;
  Surface picture_;
  DisplayScaler scaler_;  // one for all sizes: its weights follow the size
};

TEST_F(ScalerTest, FourToThreeCentredWithSharpPixels) {
  const struct {
    int width, height;
    PixelRect fit;
  } cases[] = {
      {1000, 700, {33, 0, 933, 700}},  // wide window: bars left and right
      {640, 800, {0, 160, 640, 480}},  // tall window: bars above and below
      {1280, 960, {0, 0, 1280, 960}},  // exactly 4:3
      {330, 250, {0, 1, 330, 248}},    // about the picture's own size
      {720, 540, {0, 0, 720, 540}},    // the smallest first window
  };
  for (const auto& c : cases) {
    Surface out = Scale(c.width, c.height);
    const PixelImage s = out.get();
    // Black around the picture, the picture's colours inside its rectangle.
    if (c.fit.x > 0) {
      EXPECT_EQ(PixelAt(s, c.fit.x - 1, c.height / 2), kBlack) << c.width;
      EXPECT_EQ(PixelAt(s, c.fit.x + c.fit.w, c.height / 2), kBlack);
    }
    if (c.fit.y > 0) {
      EXPECT_EQ(PixelAt(s, c.width / 2, c.fit.y - 1), kBlack) << c.width;
      EXPECT_EQ(PixelAt(s, c.width / 2, c.fit.y + c.fit.h), kBlack);
    }
    EXPECT_NE(PixelAt(s, c.fit.x, c.fit.y), kBlack) << c.width;
    EXPECT_NE(PixelAt(s, c.fit.x + c.fit.w - 1, c.fit.y + c.fit.h - 1), kBlack)
        << c.width;

    // Sharp: along a row, every output pixel that lies inside one picture
    // pixel has that pixel's colour exactly, so only the one output pixel
    // across each edge between two picture pixels is a blend, and none
    // where the width is a whole multiple of the picture's.
    const int y = c.fit.y + c.fit.h / 4;  // in the red and blue rows
    int blends = 0;
    for (int x = 0; x < c.fit.w; ++x) {
      const std::uint32_t p = PixelAt(s, c.fit.x + x, y);
      // The output pixel covers [x, x + 1) * 320 / fit.w of the picture.
      const int source_x = x * 320 / c.fit.w;
      const bool inside = ((x + 1) * 320 - 1) / c.fit.w == source_x;
      const std::uint32_t expected =
          source_x % 2 ? Argb(0, 0, 255) : Argb(255, 0, 0);
      if (inside) {
        ASSERT_EQ(p, expected) << c.width << " x " << x;
      }
      const bool pure = p == Argb(255, 0, 0) || p == Argb(0, 0, 255);
      blends += pure ? 0 : 1;
    }
    EXPECT_LE(blends, 319) << c.width;
    if (c.fit.w % 320 == 0) {
      EXPECT_EQ(blends, 0) << c.width;
    }
  }
}

TEST(ScalerTapsTest, OneBlendAtMostForEachEdgeNoneAtWholeMultiples) {
  using Tap = DisplayScaler::Tap;
  const struct {
    int source, target;
    int blended;  // output pixels that mix two source pixels
    Tap second;   // the tap of output pixel 1
  } cases[] = {
      // The text screen's 720 columns at one, two and three screen pixels
      // each: no blended column at all.
      {720, 720, 0, {1, 0}},
      {720, 1440, 0, {0, 0}},
      {720, 2160, 0, {0, 0}},
      // Its 400 rows in 540: each of the 399 edges between rows falls
      // inside an output row, except the 19 at every 20th row; of those
      // 380, the 160 where one side has less than a quarter of the output
      // row are not blended.
      {400, 540, 220, {0, 166}},  // pixel 1: 0.35 of row 0, 0.65 of row 1
      {400, 1080, 200, {0, 0}},
      {720, 960, 480, {0, 171}},  // pixel 1: a third of column 0, two of 1
      // Reducing samples between the two nearest pixels.
      {720, 320, 320, {2, 224}},  // pixel 1 centred at 2.875
  };
  for (const auto& c : cases) {
    const std::vector<Tap> taps = DisplayScaler::Taps(c.source, c.target);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(c.target));
    int blended = 0;
    for (std::size_t o = 0; o < taps.size(); ++o) {
      ASSERT_GE(taps[o].first, 0);
      ASSERT_LT(taps[o].first + (taps[o].weight > 0 ? 1 : 0), c.source)
          << c.source << " -> " << c.target << " at " << o;
      ASSERT_LT(taps[o].weight, 256);
      if (o > 0) {
        ASSERT_GE(taps[o].first, taps[o - 1].first);
      }
      if (taps[o].weight != 0) ++blended;
      // A blend takes a quarter or more of each of its two pixels.
      if (c.target >= c.source && taps[o].weight != 0) {
        ASSERT_GE(taps[o].weight, 64) << c.source << " -> " << c.target;
        ASSERT_LE(taps[o].weight, 192) << c.source << " -> " << c.target;
      }
    }
    EXPECT_EQ(blended, c.blended) << c.source << " -> " << c.target;
    EXPECT_EQ(taps[1], c.second) << c.source << " -> " << c.target;
    // Enlarging, every source pixel is shown.
    if (c.target >= c.source) {
      EXPECT_EQ(taps.back().first, c.source - 1);
    }
  }
}

TEST_F(ScalerTest, RedrawingABandOfRowsGivesWhatAWholeDrawGives) {
  Surface band = NewSurface(1000, 700);
  scaler_.Draw(picture_.get(), 320, 200, band.get());
  // Rows 120 to 129 of the picture change; only they are drawn again.
  for (int y = 120; y < 130; ++y) {
    for (int x = 0; x < 320; ++x) pc_.frame_buffer[y * 320 + x] = 2;
  }
  PaintDisplay(pc_, {}, picture_.get());
  const PixelRect drawn =
      scaler_.Draw(picture_.get(), 320, 200, band.get(), 120, 130);
  // 3.5 output rows for each picture row, and at most one more at each edge.
  EXPECT_EQ(drawn.x, 33);
  EXPECT_EQ(drawn.w, 933);
  EXPECT_GE(drawn.y, 120 * 7 / 2 - 1);
  EXPECT_LE(drawn.y + drawn.h, 130 * 7 / 2 + 1);
  EXPECT_LT(drawn.h, 40);

  Surface whole = NewSurface(1000, 700);
  DisplayScaler fresh;
  fresh.Draw(picture_.get(), 320, 200, whole.get());
  for (int y = 0; y < 700; ++y) {
    for (int x = 0; x < 1000; ++x) {
      ASSERT_EQ(PixelAt(band.get(), x, y), PixelAt(whole.get(), x, y))
          << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace ravinelo

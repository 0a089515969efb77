/*
 * Encodes an indexed picture as sixel data in bands of six rows. The constructor scales the
 * pixels, collects for each band one row of six-bit columns per register, and writes these as
 * overlaid passes into data_, marking the registers in used_. Append can then be called repeatedly
 * with different colours, since data_ holds register numbers and no colour values.
 */
#include "hosts/vt/sixel_image.h"

#include <algorithm>
#include <vector>

namespace ravinelo {
namespace {

constexpr int kBandRows = 6;
constexpr int kSixelScale = 2;

// A run of one sixel character, with the repeat introducer for runs where it
// is shorter.
void AppendRun(std::string& out, char sixel, int count) {
  // A run of three is as long either way, so the introducer pays only from four: "!4" and the
  // sixel take three characters.
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

// The tighter side decides. A very large area is first capped to 640 x 400; 1920 exceeds 1600, so
// the width becomes 400 * 4 / 3 = 533.
void FitSixelPicture(int area_width, int area_height, int& width, int& height) {
  width = std::min(area_width, kSixelScale * kPictureWidth);
  height = std::min(area_height, kSixelScale * kPictureHeight);
  if (width * 3 > height * 4) {
    width = height * 4 / 3;
  } else {
    height = width * 3 / 4;
  }
}

SixelImage::SixelImage(const FrameBuffer& pixels, int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  std::vector<int> source_x(static_cast<std::size_t>(width_));
  for (int x = 0; x < width_; ++x) source_x[x] = x * kPictureWidth / width_;
  // Per register, the sixels of the band in hand; and the registers that
  // occur in it.
  std::vector<std::uint8_t> sixels(256 * static_cast<std::size_t>(width_));
  std::vector<std::uint8_t> in_band;
  std::array<bool, 256> seen{};
  for (int top = 0; top < height_; top += kBandRows) {
    in_band.clear();
    seen.fill(false);
    for (int r = 0; r < kBandRows && top + r < height_; ++r) {
      // The division must come before the last multiplication to give a whole source row: at
      // height 400, row 7 reads row 3, offset 960.
      const std::uint8_t* line =
          pixels.data() + (top + r) * kPictureHeight / height_ * kPictureWidth;
      for (int x = 0; x < width_; ++x) {
        const std::uint8_t k = line[source_x[x]];
        if (!seen[k]) {
          seen[k] = true;
          in_band.push_back(k);
          // Clearing at a register's first use in the band drops what an earlier band left there,
          // without wiping all 256 rows.
          std::fill_n(sixels.begin() + k * width_, width_, 0);
        }
        sixels[k * width_ + x] |= static_cast<std::uint8_t>(1 << r);
      }
    }
    std::sort(in_band.begin(), in_band.end());
    for (std::size_t i = 0; i < in_band.size(); ++i) {
      const std::uint8_t k = in_band[i];
      used_[k] = true;
      if (i > 0) data_ += '$';  // back to the band's start for the next
      data_ += '#';
      data_ += std::to_string(k);
      const std::uint8_t* row = sixels.data() + k * width_;
      int end = width_;
      while (end > 0 && row[end - 1] == 0) --end;  // blank tail left out
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && row[x + run] == row[x]) ++run;
        // Bit 0 is the band's top row; rows 0 and 2 set give 5, the character 'D'.
        AppendRun(data_, static_cast<char>('?' + row[x]), run);
        x += run;
      }
    }
    if (top + kBandRows < height_) data_ += '-';
  }
}

void SixelImage::Append(const ColourRegisters& colours,
                        std::string& out) const {
  // Square pixels, and the image's size.
  out += "\"1;1;" + std::to_string(width_) + ";" + std::to_string(height_);
  const auto percent = [](std::uint8_t component) {
    // Scales 0-63 to 0-100, rounded to nearest: 32 gives 3231 / 63 = 51.
    return std::to_string((component * 100 + 31) / 63);
  };
  for (int k = 0; k < 256; ++k) {
    if (!used_[k]) continue;
    const Rgb6& c = colours.Register(k);
    out += "#" + std::to_string(k) + ";2;" + percent(c.red) + ";" +
           percent(c.green) + ";" + percent(c.blue);
  }
  out += data_;
}

}  // namespace ravinelo

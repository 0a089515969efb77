#include "hosts/display/display_scaler.h"

#include <algorithm>

#include "pc/picture.h"

namespace ravinelo {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// The smallest share of a second display pixel that an enlarged output
// pixel shows, of 256.
constexpr int kLeastShare = 64;

}  // namespace

std::vector<DisplayScaler::Tap> DisplayScaler::Taps(int source, int target) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(target, 0)));
  if (source <= 0 || target <= 0) return taps;
  if (target < source) {
    // Reducing: sampled linearly at each output pixel's centre,
    // u = (o + 0.5) * source / target - 0.5, in 1/256ths of a pixel.
    for (int o = 0; o < target; ++o) {
      const long long u256 = ((2LL * o + 1) * source * 256 / target - 256) / 2;
      const long long left =
          std::clamp<long long>(u256 >= 0 ? u256 / 256 : 0, 0, source - 1);
      const int weight =
          u256 < 0 || left + 1 >= source ? 0 : static_cast<int>(u256 % 256);
      taps[o] = {static_cast<int>(left), weight};
    }
    return taps;
  }
  // Enlarging: output pixel o covers [o, o + 1) * source / target of the
  // source, which is at most one source pixel long and so touches at most
  // two. Counted in 1/target of a source pixel to stay exact.
  for (int o = 0; o < target; ++o) {
    const long long begin = static_cast<long long>(o) * source;
    const long long end = begin + source;
    const int first = static_cast<int>(begin / target);
    const long long edge = static_cast<long long>(first + 1) * target;
    int weight = 0;
    if (end > edge && first + 1 < source) {
      // The second pixel's share, rounded to 1/256.
      weight = static_cast<int>(((end - edge) * 256 + source / 2) / source);
    }
    // A share of less than a quarter is left out: the edge moves by less
    // than a quarter of an output pixel, and the stroke stays unblended.
    if (weight < kLeastShare) weight = 0;
    if (weight > 256 - kLeastShare) weight = 256;
    taps[o] = weight >= 256 ? Tap{first + 1, 0} : Tap{first, weight};
  }
  return taps;
}

namespace {

// `a` mixed with `weight` of 256 of `b`: red and blue together, then green.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight) {
  if (weight == 0) return a;
  const auto keep = static_cast<std::uint32_t>(256 - weight);
  const auto take = static_cast<std::uint32_t>(weight);
  const std::uint32_t red_blue =
      (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * take) >> 8) & 0xFF00FFu;
  const std::uint32_t green =
      (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * take) >> 8) & 0x00FF00u;
  return kOpaque | red_blue | green;
}

}  // namespace

PixelRect DisplayScaler::Draw(const PixelImage& picture, int width, int height,
                              const PixelImage& out, int first_row,
                              int end_row) {
  const PixelRect whole{0, 0, out.w, out.h};
  const CellRect fit = FitPicture(out.w, out.h, 1, 1);
  if (fit.columns <= 0 || fit.rows <= 0 || width <= 0 || height <= 0) {
    FillPixels(out, kOpaque);
    return whole;
  }
  const bool same_size = width == width_ && height == height_ &&
                         fit.columns == target_width_ &&
                         fit.rows == target_height_;
  const bool all = !same_size || first_row <= 0 || end_row >= height;
  if (all) {
    // Black bars beside or above and below the picture.
    const PixelRect bars[] = {
        {0, 0, out.w, fit.top},
        {0, fit.top + fit.rows, out.w, out.h - fit.top - fit.rows},
        {0, fit.top, fit.left, fit.rows},
        {fit.left + fit.columns, fit.top, out.w - fit.left - fit.columns,
         fit.rows}};
    for (const PixelRect& bar : bars) {
      if (bar.w > 0 && bar.h > 0) FillPixels(out, bar, kOpaque);
    }
    first_row = 0;
    end_row = height;
  }
  if (!same_size) {
    width_ = width;
    height_ = height;
    target_width_ = fit.columns;
    target_height_ = fit.rows;
    columns_ = Taps(width, fit.columns);
    rows_ = Taps(height, fit.rows);
    for (auto& row : row_cache_) row.assign(fit.columns, 0);
  }
  cached_source_row_[0] = cached_source_row_[1] = -1;
  // One source row scaled across, kept for the output rows that need it.
  const auto scaled_row = [&](int y) -> const std::uint32_t* {
    for (int slot = 0; slot < 2; ++slot) {
      if (cached_source_row_[slot] == y) return row_cache_[slot].data();
    }
    const int slot = cached_source_row_[0] < cached_source_row_[1] ? 0 : 1;
    cached_source_row_[slot] = y;
    const std::uint32_t* in = picture.Row(y);
    std::uint32_t* row = row_cache_[slot].data();
    for (int x = 0; x < fit.columns; ++x) {
      const Tap& tap = columns_[x];
      row[x] = Mix(in[tap.first], in[std::min(tap.first + 1, width - 1)],
                   tap.weight);
    }
    return row;
  };
  int drawn_first = fit.rows, drawn_end = 0;
  for (int y = 0; y < fit.rows; ++y) {
    const Tap& tap = rows_[y];
    // Only the rows that show a source row of [first_row, end_row).
    const int last_used = tap.weight == 0 ? tap.first : tap.first + 1;
    if (last_used < first_row || tap.first >= end_row) continue;
    drawn_first = std::min(drawn_first, y);
    drawn_end = y + 1;
    std::uint32_t* dest = out.Row(fit.top + y) + fit.left;
    const std::uint32_t* upper = scaled_row(tap.first);
    if (tap.weight == 0) {
      std::copy(upper, upper + fit.columns, dest);
      continue;
    }
    const std::uint32_t* lower =
        scaled_row(std::min(tap.first + 1, height - 1));
    for (int x = 0; x < fit.columns; ++x) {
      dest[x] = Mix(upper[x], lower[x], tap.weight);
    }
  }
  if (all) return whole;
  if (drawn_end <= drawn_first) return {fit.left, fit.top, 0, 0};
  return {fit.left, fit.top + drawn_first, fit.columns,
          drawn_end - drawn_first};
}

}  // namespace ravinelo

#include "hosts/symbols/symbol_layout.h"

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

#include "pc/picture.h"

namespace ravinelo {
namespace {

constexpr int kParts = 8;  // parts of a cell along each side
// The choice of symbols is shared out among threads from this many cells
// on (a cell takes about a microsecond), to at most this many threads.
constexpr int kCellsPerThread = 800;
constexpr int kMaxThreads = 4;
// A part covers kPictureWidth x kPictureHeight units of area (see Overlaps),
// so a cell's area, and any register's share of it, fits in 24 bits.
static_assert(std::uint64_t{kParts} * kParts * kPictureWidth * kPictureHeight <
              (std::uint64_t{1} << 24));

constexpr std::uint64_t Rows(int first, int last) {
  std::uint64_t shape = 0;
  for (int y = first; y <= last; ++y) shape |= std::uint64_t{0xFF} << (8 * y);
  return shape;
}

constexpr std::uint64_t Columns(int first, int last) {
  std::uint64_t shape = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = first; x <= last; ++x)
      shape |= std::uint64_t{1} << (8 * y + x);
  }
  return shape;
}

constexpr std::uint64_t kUpperLeft = Rows(0, 3) & Columns(0, 3);
constexpr std::uint64_t kUpperRight = Rows(0, 3) & Columns(4, 7);
constexpr std::uint64_t kLowerLeft = Rows(4, 7) & Columns(0, 3);
constexpr std::uint64_t kLowerRight = Rows(4, 7) & Columns(4, 7);

// Which source pixels along one side of the picture lie behind each part of
// the cells: `pixels` source pixels shared by `parts` parts. In units of
// 1 / parts of a pixel, part u spans [u * pixels, (u + 1) * pixels) and
// pixel p spans [p * parts, (p + 1) * parts).
struct Overlap {
  int pixel;
  std::uint32_t length;
};

std::vector<std::vector<Overlap>> Overlaps(int pixels, int parts) {
  std::vector<std::vector<Overlap>> overlaps(static_cast<std::size_t>(parts));
  for (int u = 0; u < parts; ++u) {
    const long long start = 1LL * u * pixels;
    const long long end = start + pixels;
    for (long long p = start / parts; p < pixels && p * parts < end; ++p) {
      const long long from = std::max(start, p * parts);
      const long long to = std::min(end, (p + 1) * parts);
      if (to > from) {
        overlaps[u].push_back(
            {static_cast<int>(p), static_cast<std::uint32_t>(to - from)});
      }
    }
  }
  return overlaps;
}

}  // namespace

std::uint64_t SymbolShape(char32_t symbol) {
  if (symbol == U'\u2580') return Rows(0, 3);
  if (symbol >= U'\u2581' && symbol <= U'\u2588') {
    return Rows(8 - static_cast<int>(symbol - U'\u2580'), 7);  // lower eighths
  }
  if (symbol >= U'\u2589' && symbol <= U'\u258F') {
    return Columns(0, 6 - static_cast<int>(symbol - U'\u2589'));  // left
  }
  switch (symbol) {
    case U'\u2590':
      return Columns(4, 7);
    case U'\u2594':
      return Rows(0, 0);
    case U'\u2595':
      return Columns(7, 7);
    case U'\u2596':
      return kLowerLeft;
    case U'\u2597':
      return kLowerRight;
    case U'\u2598':
      return kUpperLeft;
    case U'\u2599':
      return kUpperLeft | kLowerLeft | kLowerRight;
    case U'\u259A':
      return kUpperLeft | kLowerRight;
    case U'\u259B':
      return kUpperLeft | kUpperRight | kLowerLeft;
    case U'\u259C':
      return kUpperLeft | kUpperRight | kLowerRight;
    case U'\u259D':
      return kUpperRight;
    case U'\u259E':
      return kUpperRight | kLowerLeft;
    case U'\u259F':
      return kUpperRight | kLowerLeft | kLowerRight;
    default:
      return 0;
  }
}

std::vector<char32_t> ChoosePaletteSymbols(
    const FrameBuffer& pixels, const ColourRegisters& colours, int columns,
    int rows, const std::vector<char32_t>& candidates,
    Rgb8 (*shown)(const Rgb8&)) {
  std::vector<char32_t> symbols;
  if (columns <= 0 || rows <= 0 || candidates.empty()) return symbols;
  std::array<std::array<double, 3>, 256> rgb;
  for (int k = 0; k < 256; ++k) {
    const Rgb6& c = colours.Register(k);
    rgb[k] = {static_cast<double>(Component8(c.red)),
              static_cast<double>(Component8(c.green)),
              static_cast<double>(Component8(c.blue))};
  }
  // Each row of every candidate's foreground is one run of parts, from
  // `first` up to before `end` (empty where they are equal).
  struct Run {
    int first = 0, end = 0;
  };
  std::vector<std::array<Run, kParts>> runs(candidates.size());
  for (std::size_t s = 0; s < candidates.size(); ++s) {
    const std::uint64_t shape = SymbolShape(candidates[s]);
    for (int y = 0; y < kParts; ++y) {
      const auto row = static_cast<unsigned>(shape >> (y * kParts) & 0xFF);
      Run& run = runs[s][y];
      while (run.first < kParts && !(row >> run.first & 1)) ++run.first;
      run.end = run.first;
      while (run.end < kParts && (row >> run.end & 1)) ++run.end;
    }
  }
  const auto across = Overlaps(kPictureWidth, columns * kParts);
  const auto down = Overlaps(kPictureHeight, rows * kParts);
  // The symbols of the rows from `first` up to before `end`.
  const auto choose = [&](int first, int end) {
    // Per part along each row of the cell, the sums so far of area and of
    // area times each component: a run's sums are a difference of two.
    std::array<std::array<std::array<double, 4>, kParts + 1>, kParts> prefix{};
    for (int cy = first; cy < end; ++cy) {
      for (int cx = 0; cx < columns; ++cx) {
        for (int y = 0; y < kParts; ++y) {
          for (int x = 0; x < kParts; ++x) {
            std::array<double, 4> part{};
            for (const Overlap& row : down[cy * kParts + y]) {
              const std::uint8_t* line =
                  pixels.data() + row.pixel * kPictureWidth;
              for (const Overlap& column : across[cx * kParts + x]) {
                const double area =
                    static_cast<double>(row.length) * column.length;
                const auto& c = rgb[line[column.pixel]];
                part[0] += area;
                for (int i = 0; i < 3; ++i) part[i + 1] += area * c[i];
              }
            }
            for (int i = 0; i < 4; ++i) {
              prefix[y][x + 1][i] = prefix[y][x][i] + part[i];
            }
          }
        }
        std::array<double, 4> whole{};
        for (int y = 0; y < kParts; ++y) {
          for (int i = 0; i < 4; ++i) whole[i] += prefix[y][kParts][i];
        }
        // A side of area a and component sums s shown as q adds
        // a |q|^2 - 2 q . s to the squared error, less what is the same for
        // every symbol.
        const auto cost = [&](const std::array<double, 4>& side) {
          if (side[0] <= 0) return 0.0;
          const auto mean = [&](int i) {
            return static_cast<std::uint8_t>(
                std::clamp(side[i + 1] / side[0] + 0.5, 0.0, 255.0));
          };
          const Rgb8 q = shown(Rgb8{mean(0), mean(1), mean(2)});
          const double qs[3] = {static_cast<double>(q.red),
                                static_cast<double>(q.green),
                                static_cast<double>(q.blue)};
          double total = 0;
          for (int i = 0; i < 3; ++i) {
            total += side[0] * qs[i] * qs[i] - 2 * qs[i] * side[i + 1];
          }
          return total;
        };
        std::size_t best = 0;
        double best_cost = 0;
        for (std::size_t s = 0; s < candidates.size(); ++s) {
          std::array<double, 4> fore{};
          for (int y = 0; y < kParts; ++y) {
            const Run& run = runs[s][y];
            for (int i = 0; i < 4; ++i) {
              fore[i] += prefix[y][run.end][i] - prefix[y][run.first][i];
            }
          }
          std::array<double, 4> back;
          for (int i = 0; i < 4; ++i) back[i] = whole[i] - fore[i];
          const double c = cost(fore) + cost(back);
          if (s == 0 || c < best_cost) {
            best = s;
            best_cost = c;
          }
        }
        symbols[static_cast<std::size_t>(cy) * columns + cx] = candidates[best];
      }
    }
  };
  symbols.resize(static_cast<std::size_t>(columns) * rows);
  // A large picture's rows are shared out among a few threads: the first
  // frame of a large terminal waits for them.
  const int threads =
      columns * rows < kCellsPerThread
          ? 1
          : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                       std::min(kMaxThreads, rows));
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) {
    helpers.emplace_back(choose, rows * t / threads, rows * (t + 1) / threads);
  }
  choose(0, rows / threads);
  for (std::thread& helper : helpers) helper.join();
  return symbols;
}

SymbolLayout::SymbolLayout(const FrameBuffer& pixels, int columns, int rows,
                           std::vector<char32_t> symbols)
    : columns_(columns), rows_(rows), symbols_(std::move(symbols)) {
  if (columns <= 0 || rows <= 0 ||
      symbols_.size() != static_cast<std::size_t>(columns) * rows) {
    columns_ = rows_ = 0;
    symbols_.clear();
    return;
  }
  const auto across = Overlaps(kPictureWidth, columns * kParts);
  const auto down = Overlaps(kPictureHeight, rows * kParts);
  mixes_.reserve(symbols_.size() * 2);
  // Per register, the area behind each colour of the cell in hand.
  std::array<std::array<std::uint64_t, 256>, 2> area{};
  std::vector<std::uint8_t> used;
  for (int cy = 0; cy < rows; ++cy) {
    for (int cx = 0; cx < columns; ++cx) {
      const std::uint64_t shape = SymbolShape(symbols_[cy * columns + cx]);
      used.clear();
      for (int y = 0; y < kParts; ++y) {
        for (int x = 0; x < kParts; ++x) {
          const int side = (shape >> (y * kParts + x)) & 1 ? 0 : 1;
          for (const Overlap& row : down[cy * kParts + y]) {
            const std::uint8_t* line =
                pixels.data() + row.pixel * kPictureWidth;
            for (const Overlap& column : across[cx * kParts + x]) {
              const std::uint8_t k = line[column.pixel];
              if (area[0][k] == 0 && area[1][k] == 0) used.push_back(k);
              area[side][k] += std::uint64_t{row.length} * column.length;
            }
          }
        }
      }
      for (int side = 0; side < 2; ++side) {
        Mix mix;
        for (std::uint8_t k : used) {
          if (area[side][k] == 0) continue;
          weights_.push_back(static_cast<Weight>(area[side][k] << 8 | k));
          mix.total += static_cast<std::uint32_t>(area[side][k]);
          ++mix.count;
        }
        mixes_.push_back(mix);
      }
      for (std::uint8_t k : used) area[0][k] = area[1][k] = 0;
    }
  }
}

void SymbolLayout::Colours(const ColourRegisters& colours,
                           std::vector<CellColours>& cells) const {
  std::array<std::array<std::uint32_t, 3>, 256> rgb;
  for (int k = 0; k < 256; ++k) {
    const Rgb6& c = colours.Register(k);
    rgb[k] = {Component8(c.red), Component8(c.green), Component8(c.blue)};
  }
  std::size_t next = 0;  // the first weight of the mix in hand
  const auto mean = [&](const Mix& mix, Rgb8& out) {
    if (mix.total == 0) return false;
    std::uint64_t sum[3] = {0, 0, 0};
    for (std::uint32_t i = 0; i < mix.count; ++i) {
      const Weight w = weights_[next + i];
      const std::uint64_t area = w >> 8;
      for (int c = 0; c < 3; ++c) sum[c] += area * rgb[w & 0xFF][c];
    }
    next += mix.count;
    const std::uint64_t total = mix.total;
    const auto component = [&](int c) {
      return static_cast<std::uint8_t>((2 * sum[c] + total) / (2 * total));
    };
    out = {component(0), component(1), component(2)};
    return true;
  };
  cells.resize(symbols_.size());
  for (std::size_t i = 0; i < symbols_.size(); ++i) {
    CellColours& cell = cells[i];
    const bool has_foreground = mean(mixes_[2 * i], cell.foreground);
    const bool has_background = mean(mixes_[2 * i + 1], cell.background);
    // A side without pixels (the foreground of a space) takes the other's
    // colour, which costs no colour change on the terminal.
    if (!has_foreground) cell.foreground = cell.background;
    if (!has_background) cell.background = cell.foreground;
  }
}

}  // namespace ravinelo

// ravinelo-draw-title: draws the shipped title picture, the name RAVINELO in
// shaded gold letters above a trotter pulling a sulky with its driver at
// sunset, in 256 colours laid out as smooth ramps so that the fade shows.
//   ravinelo-draw-title OUT.png           a palette PNG
//   ravinelo-draw-title PALETTE PICTURE   the title picture's two files
// A file there already is replaced only when it is of its kind.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "app/language.h"
#include "pc/shell_text.h"
#include "sys/file_status.h"
#include "sys/messages.h"
#include "sys/process.h"
#include "sys/write_all.h"
#include "tools/picture_io.h"
#include "tools/tool_command_line.h"

namespace ravinelo {
namespace {

constexpr int kWidth = kPictureWidth;
constexpr int kHeight = kPictureHeight;

// Colour registers.
constexpr int kOutline = 1;     // around the letters
constexpr int kSilhouette = 2;  // horse, sulky and driver against the sun
constexpr int kRailLight = 3;
constexpr int kRailShade = 4;
constexpr int kLetterShadow = 5;
constexpr int kRimLight = 6;
constexpr int kStar = 7;
constexpr int kSky = 16, kSkyCount = 80;
constexpr int kSun = 96, kSunCount = 32;
constexpr int kTrack = 128, kTrackCount = 64;
constexpr int kGrass = 192, kGrassCount = 16;
constexpr int kFarHills = 208, kNearHills = 216, kHillCount = 8;
constexpr int kGold = 224, kGoldCount = 32;

constexpr int kHorizon = 124;  // sky above, land below
constexpr int kTrackTop = 137;
constexpr double kSunX = 240, kSunY = 104, kSunRadius = 26;

struct Point {
  double x, y;
};

struct Key {
  double at;  // 0 to 1 along the ramp
  double red, green, blue;
};

// Fills registers first .. first + count - 1 with a ramp through `keys`.
void Ramp(Palette& palette, int first, int count,
          std::initializer_list<Key> keys) {
  const std::vector<Key> k(keys);
  for (int i = 0; i < count; ++i) {
    const double t = count == 1 ? 0 : static_cast<double>(i) / (count - 1);
    std::size_t j = 1;
    while (j + 1 < k.size() && k[j].at < t) ++j;
    const Key& a = k[j - 1];
    const Key& b = k[j];
    const double u = std::clamp((t - a.at) / (b.at - a.at), 0.0, 1.0);
    auto mix = [u](double p, double q) {
      return static_cast<std::uint8_t>(std::lround(p + (q - p) * u));
    };
    palette[first + i] = {mix(a.red, b.red), mix(a.green, b.green),
                          mix(a.blue, b.blue)};
  }
}

Palette TitlePalette() {
  Palette p{};
  p[kOutline] = {14, 6, 2};
  p[kSilhouette] = {3, 2, 5};
  p[kRailLight] = {54, 44, 42};
  p[kRailShade] = {30, 22, 26};
  p[kLetterShadow] = {2, 2, 9};
  p[kRimLight] = {46, 24, 10};
  p[kStar] = {56, 56, 63};
  Ramp(p, kSky, kSkyCount,
       {{0, 3, 3, 16},
        {0.35, 12, 8, 30},
        {0.6, 34, 12, 34},
        {0.78, 54, 20, 26},
        {0.9, 62, 36, 16},
        {1, 63, 52, 28}});
  Ramp(p, kSun, kSunCount,
       {{0, 63, 63, 50}, {0.6, 63, 56, 30}, {1, 63, 42, 14}});
  Ramp(p, kTrack, kTrackCount,
       {{0, 8, 4, 3}, {0.5, 30, 17, 10}, {0.8, 46, 28, 18}, {1, 58, 40, 28}});
  Ramp(p, kGrass, kGrassCount, {{0, 4, 10, 5}, {1, 14, 24, 10}});
  Ramp(p, kFarHills, kHillCount, {{0, 28, 13, 32}, {1, 16, 8, 24}});
  Ramp(p, kNearHills, kHillCount, {{0, 9, 6, 15}, {1, 4, 4, 9}});
  Ramp(p, kGold, kGoldCount,
       {{0, 18, 7, 1}, {0.4, 44, 24, 4}, {0.7, 60, 44, 12}, {1, 63, 62, 44}});
  return p;
}

// A 4 x 4 ordered dither threshold in [0, 1): spreads a value between two
// neighbouring registers of a ramp.
double Dither(int x, int y) {
  static constexpr int kBayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (kBayer[y & 3][x & 3] + 0.5) / 16.0;
}

// The register of ramp value v (0 to 1) at pixel x, y.
int RampIndex(int first, int count, double v, int x, int y) {
  const double scaled = std::clamp(v, 0.0, 1.0) * (count - 1);
  const int i = static_cast<int>(scaled + Dither(x, y));
  return first + std::clamp(i, 0, count - 1);
}

// A repeatable pseudo-random value in [0, 1) for integer coordinates.
double Hash(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0;
}

// Distance from p to the segment a-b, and where along it (0 to 1) the
// nearest point lies.
double SegmentDistance(Point p, Point a, Point b, double* along = nullptr) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
  t = std::clamp(t, 0.0, 1.0);
  if (along) *along = t;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A limb or a bar: a segment whose thickness runs from radius r0 at a to r1
// at b.
struct Stroke {
  Point a, b;
  double r0, r1;
  bool Covers(Point p) const {
    double t = 0;
    const double d = SegmentDistance(p, a, b, &t);
    return d <= r0 + (r1 - r0) * t;
  }
};

struct Ellipse {
  Point centre;
  double rx, ry;
  bool Covers(Point p) const {
    const double u = (p.x - centre.x) / rx, v = (p.y - centre.y) / ry;
    return u * u + v * v <= 1;
  }
};

// The trotter, the sulky and its driver, trotting to the right.
bool InSilhouette(Point p) {
  static const Ellipse kBody[] = {
      {{168, 141}, 30, 12},   // barrel
      {{142, 139}, 15, 14},   // hindquarters
      {{194, 139}, 13, 13},   // chest and shoulder
      {{79, 108}, 6.5, 6.5},  // driver's helmet
      {{95, 166}, 3.2, 3.2},  // wheel hub
  };
  static const Stroke kStrokes[] = {
      // Horse: neck, head, ears, tail.
      {{196, 136}, {214, 108}, 11, 6},
      {{214, 106}, {233, 119}, 6.5, 3.8},
      {{213, 102}, {210, 94}, 1.8, 1},
      {{216, 103}, {215, 95}, 1.6, 0.9},
      {{128, 132}, {121, 152}, 3.2, 1.6},
      {{121, 152}, {124, 163}, 1.6, 0.8},
      // Near fore leg reaching forward, far fore leg under the body.
      {{198, 147}, {213, 158}, 4.6, 3},
      {{213, 158}, {221, 172}, 2.6, 2.1},
      {{221, 172}, {226, 174}, 2.2, 2},
      {{190, 148}, {187, 168}, 4.4, 2.8},
      {{187, 168}, {189, 184}, 2.6, 2.1},
      {{189, 184}, {194, 186}, 2.2, 2},
      // Near hind leg pushing back, far hind leg reaching under.
      {{140, 147}, {132, 166}, 6.5, 3.2},
      {{132, 166}, {121, 180}, 2.7, 2.1},
      {{121, 180}, {117, 183}, 2.2, 2},
      {{151, 147}, {158, 166}, 5.5, 3},
      {{158, 166}, {160, 183}, 2.6, 2.1},
      {{160, 183}, {165, 185}, 2.2, 2},
      // Sulky: shafts, arch from the axle to the seat, seat.
      {{100, 146}, {188, 140}, 1.4, 1.2},
      {{102, 143}, {186, 136}, 1.0, 1.0},
      {{95, 166}, {100, 145}, 1.8, 1.6},
      {{85, 144}, {104, 146}, 2.2, 2.2},
      // Driver: body leaning back, arms to the reins, legs to the shafts.
      {{92, 140}, {82, 117}, 7, 6},
      {{84, 121}, {97, 129}, 2.8, 2.4},
      {{97, 129}, {111, 125}, 2.4, 2},
      {{94, 140}, {111, 133}, 4.4, 3.4},
      {{111, 133}, {124, 141}, 3.2, 2.6},
      // Reins, sagging a little, and the whip.
      {{111, 125}, {170, 129}, 0.7, 0.6},
      {{170, 129}, {229, 116}, 0.6, 0.6},
      {{109, 124}, {137, 91}, 0.8, 0.5},
  };
  for (const Ellipse& e : kBody) {
    if (e.Covers(p)) return true;
  }
  for (const Stroke& s : kStrokes) {
    if (s.Covers(p)) return true;
  }
  // Wheel rim and spokes.
  const double dx = p.x - 95, dy = p.y - 166;
  const double r = std::hypot(dx, dy);
  if (std::abs(r - 19) <= 1.3) return true;
  if (r < 19) {
    const double angle = std::atan2(dy, dx);
    constexpr double kSpoke = 2 * std::numbers::pi / 12;
    const double off = std::remainder(angle + 0.2, kSpoke);
    if (std::abs(off) * r <= 0.55) return true;
  }
  return false;
}

// The letters of RAVINELO as strokes of a round-ended pen.
constexpr double kLetterHeight = 42;
constexpr double kPen = 4.5;  // half the stroke width
constexpr double kLetterTop = 12;
constexpr double kLetterGap = 5;

struct Glyph {
  double width;
  std::vector<Stroke> strokes;
  // Rings: the points at `radius` from a segment (round letter parts); a
  // ring counts only right of its `from_x` (the R's bowl meets the stem).
  struct Ring {
    Point a, b;
    double radius;
    double from_x;
  };
  std::vector<Ring> rings;
};

std::vector<Glyph> TitleGlyphs() {
  const double h = kLetterHeight;
  auto line = [](double x0, double y0, double x1, double y1) {
    return Stroke{{x0, y0}, {x1, y1}, kPen, kPen};
  };
  const double bowl = h / 4;
  return {
      {26,
       {line(0, 0, 0, h), line(8, h / 2, 26, h)},
       {{{0, bowl}, {26 - bowl, bowl}, bowl, 0}}},
      {32,
       {line(0, h, 16, 0), line(16, 0, 32, h), line(7, h * 0.64, 25, h * 0.64)},
       {}},
      {32, {line(0, 0, 16, h), line(16, h, 32, 0)}, {}},
      {0, {line(0, 0, 0, h)}, {}},
      {28, {line(0, h, 0, 0), line(0, 0, 28, h), line(28, h, 28, 0)}, {}},
      {24,
       {line(0, 0, 0, h), line(0, 0, 24, 0), line(0, h / 2, 19, h / 2),
        line(0, h, 24, h)},
       {}},
      {22, {line(0, 0, 0, h), line(0, h, 22, h)}, {}},
      {30, {}, {{{15, 15}, {15, h - 15}, 15, -1e9}}},
  };
}

// Distance from p to the nearest letter stroke centre line, less the pen:
// zero or less inside a letter.
class Lettering {
 public:
  Lettering() {
    glyphs_ = TitleGlyphs();
    double total = 0;
    for (const Glyph& g : glyphs_) total += g.width + 2 * kPen;
    total += kLetterGap * (glyphs_.size() - 1);
    double x = (kWidth - total) / 2 + kPen;
    for (const Glyph& g : glyphs_) {
      origins_.push_back({x, kLetterTop});
      x += g.width + 2 * kPen + kLetterGap;
    }
  }

  // How far p lies outside the nearest stroke edge (negative inside), and
  // how deep inside the stroke it is (0 at the centre line, 1 at the edge).
  double Outside(Point p, double* depth) const {
    double best = 1e9;
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
      const Point q{p.x - origins_[i].x, p.y - origins_[i].y};
      for (const Stroke& s : glyphs_[i].strokes) {
        best = std::min(best, SegmentDistance(q, s.a, s.b));
      }
      for (const Glyph::Ring& r : glyphs_[i].rings) {
        if (q.x < r.from_x) continue;
        best =
            std::min(best, std::abs(SegmentDistance(q, r.a, r.b) - r.radius));
      }
    }
    if (depth) *depth = best / kPen;
    return best - kPen;
  }

 private:
  std::vector<Glyph> glyphs_;
  std::vector<Point> origins_;
};

double FarHillTop(int x) {
  return 104 + 6 * std::sin(x * 0.021 + 1) + 4 * std::sin(x * 0.053 + 0.3);
}

double NearHillTop(int x) {
  return 114 + 3 * std::sin(x * 0.09) + 2 * std::sin(x * 0.23 + 2) -
         3 * std::abs(std::sin(x * 0.35));
}

IndexedPicture DrawTitle() {
  IndexedPicture picture;
  picture.palette = TitlePalette();
  auto& px = picture.pixels;
  auto at = [&px](int x, int y) -> std::uint8_t& { return px[y * kWidth + x]; };

  // Sky, brighter towards the horizon and around the sun; the sun; hills.
  for (int y = 0; y < kHorizon; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double sun = std::hypot(x - kSunX, (y - kSunY) * 1.4);
      double v = std::pow(static_cast<double>(y) / kHorizon, 1.3);
      v += 0.4 * std::pow(std::max(0.0, 1 - sun / 120), 2);
      int index = RampIndex(kSky, kSkyCount, v, x, y);
      if (std::hypot(x - kSunX, y - kSunY) <= kSunRadius) {
        const double s = std::hypot(x - kSunX, y - kSunY) / kSunRadius;
        index = RampIndex(kSun, kSunCount, s * s, x, y);
      }
      if (y >= FarHillTop(x)) {
        index =
            RampIndex(kFarHills, kHillCount,
                      (y - FarHillTop(x)) / (kHorizon - FarHillTop(x)), x, y);
      }
      if (y >= NearHillTop(x)) {
        index =
            RampIndex(kNearHills, kHillCount,
                      (y - NearHillTop(x)) / (kHorizon - NearHillTop(x)), x, y);
      }
      at(x, y) = static_cast<std::uint8_t>(index);
    }
  }
  // A few stars high in the dark sky.
  for (int i = 0; i < 60; ++i) {
    const int x = static_cast<int>(Hash(i, 1) * kWidth);
    const int y = static_cast<int>(Hash(i, 2) * 70);
    if (at(x, y) < kSky + kSkyCount / 4) at(x, y) = kStar;
  }

  // Grass verge, the outer rail with its posts, and the track.
  for (int y = kHorizon; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      int index;
      if (y < kTrackTop) {
        index =
            RampIndex(kGrass, kGrassCount,
                      1 - (y - kHorizon) / double(kTrackTop - kHorizon), x, y);
        const bool post = (x + 3) % 16 < 2 && y >= 126 && y < kTrackTop - 1;
        if (y == 128 || y == 129) index = kRailLight;
        if (y == 133) index = kRailShade;
        if (post) index = x % 16 == 13 ? kRailLight : kRailShade;
      } else {
        const double depth = (y - kTrackTop) / double(kHeight - 1 - kTrackTop);
        double v = 0.82 - 0.4 * depth;
        // The low sun glints on the far track.
        v += 0.18 * std::exp(-std::pow((x - kSunX) / 45, 2)) * (1 - depth);
        // Sand and the streaks of wheels and hooves.
        v += 0.05 * (Hash(x, y) - 0.5) + 0.05 * (Hash(x / 11, y) - 0.5);
        // Shadows of the horse and the sulky.
        if (Ellipse{{162, 187}, 44, 3.5}.Covers({double(x), double(y)}) ||
            Ellipse{{96, 187}, 22, 2.8}.Covers({double(x), double(y)})) {
          v -= 0.3;
        }
        index = RampIndex(kTrack, kTrackCount, v, x, y);
      }
      at(x, y) = static_cast<std::uint8_t>(index);
    }
  }

  // The silhouette, with a thin rim of light on its sunward edges.
  std::vector<bool> shape(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      shape[y * kWidth + x] = InSilhouette({x + 0.5, y + 0.5});
    }
  }
  auto in_shape = [&shape](int x, int y) {
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight &&
           shape[y * kWidth + x];
  };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!in_shape(x, y)) continue;
      const bool rim = !in_shape(x, y - 1) || !in_shape(x + 1, y);
      at(x, y) = rim && y < 160 ? kRimLight : kSilhouette;
    }
  }

  // The name: gold letters, bright at the top, dark through the middle and
  // lit again below, rounded across each stroke; outline and drop shadow.
  const Lettering lettering;
  constexpr int kShadow = 3;
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Point p{x + 0.5, y + 0.5};
      double depth = 0;
      const double outside = lettering.Outside(p, &depth);
      if (outside <= 0) {
        const double v =
            (p.y - (kLetterTop - kPen)) / (kLetterHeight + 2 * kPen);
        double b = 1 - 0.85 * v + (v > 0.55 ? 0.7 * (v - 0.55) : 0);
        b -= 0.3 * depth * depth;
        at(x, y) =
            static_cast<std::uint8_t>(RampIndex(kGold, kGoldCount, b, x, y));
      } else if (outside <= 1.4) {
        at(x, y) = kOutline;
      } else if (lettering.Outside({p.x - kShadow, p.y - kShadow}, nullptr) <=
                 1.4) {
        at(x, y) = kLetterShadow;
      }
    }
  }
  return picture;
}

}  // namespace
}  // namespace ravinelo

namespace {

constexpr char kProgram[] = "ravinelo-draw-title";

constexpr const char* kHelp = ravinelo::MessageText(
    "usage: ravinelo-draw-title OUT.png\n"
    "       ravinelo-draw-title PALETTE PICTURE\n"
    "Draws the shipped title picture: as a palette PNG, or as the title\n"
    "picture's palette file and picture file. A file that is there already\n"
    "is replaced only when it is of that kind (a PNG; a palette file and a\n"
    "picture file), and no file name may start with '-'.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when done, 1 when a file cannot be written or is not of\n"
    "its kind, 2 for a wrong command line. See ravinelo-draw-title(1).\n");

int UsageError(const std::string& error) {
  return ravinelo::ToolUsageError(kProgram, error);
}

// Throws a ToolError unless `path` is missing or a file that `is_kind`
// takes as one of its kind: a file of another kind is never overwritten;
// `kind` says so.
template <typename Check>
void RequireKindOrMissing(const std::string& path, const std::string& kind,
                          Check is_kind) {
  ravinelo::FileStatus status;
  if (!ravinelo::StatusOfName(path, &status)) {
    if (errno == ENOENT) return;
    throw ravinelo::ToolError(path + ": " + std::strerror(errno));
  }
  bool ok = status.kind == ravinelo::FileKind::kRegular;
  if (ok) {
    try {
      is_kind(path);
    } catch (const ravinelo::ToolError&) {
      ok = false;
    }
  }
  if (!ok) {
    throw ravinelo::ToolError(path + ": " + kind);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ravinelo;
  StartLanguage();
  const ToolCommandLine parsed =
      ParseToolCommandLine(argc, argv, kProgram, Message(kHelp));
  if (parsed.exit_status) return *parsed.exit_status;
  const std::vector<std::string>& files = parsed.operands;
  for (const std::string& file : files) {
    if (file.empty() || file.front() == '-') {
      return UsageError(Message(
          "'{1}' is not taken as a file name (write ./{1} for a file of that "
          "name)",
          {file}));
    }
  }
  if (files.empty() || files.size() > 2) {
    return UsageError(Message(
        "one PNG file or a palette file and a picture file, not {1} files",
        {std::to_string(files.size())}));
  }
  try {
    if (files.size() == 1) {
      RequireKindOrMissing(files[0],
                           Message("is not a PNG file; it is left as it is"),
                           [](const std::string& path) { RequirePng(path); });
    } else {
      RequireKindOrMissing(
          files[0], Message("is not a palette file; it is left as it is"),
          [](const std::string& path) { ReadPaletteFile(path); });
      RequireKindOrMissing(
          files[1], Message("is not a picture file; it is left as it is"),
          [](const std::string& path) { ReadPictureFile(path); });
    }
    const IndexedPicture picture = DrawTitle();
    if (files.size() == 1) {
      WritePalettePng(files[0], picture);
    } else {
      WritePaletteFile(files[0], picture.palette);
      WritePictureFile(files[1], picture.pixels);
    }
  } catch (const ToolError& error) {
    // The message names files, which may hold any bytes.
    WriteAll(kStandardError,
             ShellLine(std::string(kProgram) + ": " + error.what()));
    return 1;
  }
  return 0;
}

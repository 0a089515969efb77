// The picture converter run as a program: to-png and from-png of the shipped
// title picture, a true-colour PNG reduced to 256 colours, a small palette
// PNG taken exactly, and bad input refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

struct ToolRun {
  int status;
  std::string error;  // what the program wrote on standard error
};

// Runs the converter through the shell in the current directory and waits for it. The caller needs
// a live ScratchDir, because relative names in the arguments and stderr.txt land there; each run
// overwrites stderr.txt.
ToolRun Tool(const std::string& arguments) {
  const std::string command = std::string(RAVINELO_BUILD_DIR) +
                              "/tools/ravinelo-picture " + arguments +
                              " 2>stderr.txt";
  const int status = std::system(command.c_str());
  // A program ended by a signal has no exit code and gives -1, which equals none of the expected
  // statuses.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
          ReadBytes("stderr.txt")};
}

// A minimal PNG writer for test input: zlib stored blocks, no filtering.
std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    // -(crc & 1) is a mask of all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & -(crc & 1));
  }
  return ~crc;
}

std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
          static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers the type and the data. An empty IEND
// is thus 12 bytes long: 4 of length, 4 of type and 4 of checksum.
std::string Chunk(const std::string& type, const std::string& data) {
  return Be32(static_cast<std::uint32_t>(data.size())) + type + data +
         Be32(Crc32(type + data));
}

std::string Zlib(const std::string& raw) {
  std::string out = "\x78\x01";
  std::size_t pos = 0;
  // The body runs at least once, so empty input still yields a final block of length 0.
  do {
    // A stored block gives its length in 16 bits, so longer input is split: 200 rows of 961 bytes
    // make 192200 bytes, in blocks of 65535, 65535 and 61130.
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    out += static_cast<char>(pos + n == raw.size() ? 1 : 0);
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
    // The length is repeated with its bits inverted, low byte first, as the format requires.
    out += static_cast<char>(~n & 0xFF);
    out += static_cast<char>((~n >> 8) & 0xFF);
    out += raw.substr(pos, n);
    pos += n;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed bytes, stored with b in the high half and, unlike the block
  // lengths, high byte first.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return out + Be32(b << 16 | a);
}

// `rows` already packed as the colour type and bit depth require.
std::string Png(int width, int height, int bit_depth, int colour_type,
                const std::vector<std::string>& rows,
                const std::string& palette = "") {
  std::string header = Be32(width) + Be32(height);
  header += static_cast<char>(bit_depth);
  header += static_cast<char>(colour_type);
  header += std::string(3, '\0');
  std::string raw;
  // Each row begins with its filter type; 0 means that the bytes are stored as they are.
  for (const std::string& row : rows) raw += '\0' + row;
  std::string png = "\x89PNG\r\n\x1a\n" + Chunk("IHDR", header);
  if (!palette.empty()) png += Chunk("PLTE", palette);
  return png + Chunk("IDAT", Zlib(raw)) + Chunk("IEND", "");
}

// A picture file header: FD, segment, offset, length.
std::string Header(unsigned segment, unsigned offset, unsigned length) {
  std::string header = "\xFD";
  for (unsigned v : {segment, offset, length}) {
    // Low byte first: 64000 is FA00 and is written as 00 FA. With the FD the header comes to 7
    // bytes.
    header += static_cast<char>(v & 0xFF);
    header += static_cast<char>(v >> 8);
  }
  return header;
}

// Splits palette text into lines and the lines into numbers. Each line, the last one too, must end
// in CR LF, because the next position is computed from the one found; a field without a number
// makes std::stoi throw.
std::vector<std::vector<int>> PaletteLines(const std::string& text) {
  std::vector<std::vector<int>> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    std::vector<int> values;
    std::string line = text.substr(pos, end - pos);
    for (std::size_t p = 0; p <= line.size();) {
      // A missing comma counts as one at the line's end, which then takes p past the bound: 0,63,1
      // is cut at 1, 4 and 6, and p becomes 7.
      const std::size_t comma = std::min(line.find(',', p), line.size());
      values.push_back(std::stoi(line.substr(p, comma - p)));
      p = comma + 1;
    }
    lines.push_back(values);
    pos = end + 2;
  }
  return lines;
}

TEST(PictureToolTest, ShippedPictureGoesToPngAndBackByteForByte) {
  ScratchDir dir;
  const std::string data = std::string(RAVINELO_SOURCE_DIR) + "/data/";
  ASSERT_EQ(
      Tool("to-png " + data + "ravinelo.pal " + data + "ravinelo.kuv title.png")
          .status,
      0);
  ASSERT_EQ(Tool("from-png title.png back.pal back.kuv").status, 0);
  // Equal bytes ask for more than equal colours: the order of the palette, the pixel values and
  // the layout of the text must survive the PNG.
  EXPECT_EQ(ReadBytes("back.pal"), ReadBytes(data + "ravinelo.pal"));
  EXPECT_EQ(ReadBytes("back.kuv"), ReadBytes(data + "ravinelo.kuv"));
}

TEST(PictureToolTest, PaletteValuesShowAsTheRegistersKeepThem) {
  ScratchDir dir;
  // 64 shows as 0, -1 and 127 as 63, 63.6 reads as 64; the rest is 5.
  std::string palette = "64,-1,127\r\n63.6,63,1\r\n";
  for (int i = 6; i < 768; ++i) palette += "5\r\n";
  WriteBytes("in.pal", palette);
  std::string picture = Header(0xA000, 0, 64000);
  picture.resize(7 + 64000, '\x01');
  WriteBytes("in.kuv", picture);
  ASSERT_EQ(Tool("to-png in.pal in.kuv out.png").status, 0);
  ASSERT_EQ(Tool("from-png out.png back.pal back.kuv").status, 0);
  const auto lines = PaletteLines(ReadBytes("back.pal"));
  ASSERT_EQ(lines.size(), 256u);
  EXPECT_EQ(lines[0], (std::vector<int>{0, 63, 63}));
  EXPECT_EQ(lines[1], (std::vector<int>{0, 63, 1}));
  EXPECT_EQ(lines[2], (std::vector<int>{5, 5, 5}));
  EXPECT_EQ(ReadBytes("back.kuv"), picture);
}

TEST(PictureToolTest, TrueColourPngIsReducedTo256Colours) {
  ScratchDir dir;
  // 320 x 200 pixels of 64000 different colours.
  std::vector<std::string> rows;
  for (int y = 0; y < 200; ++y) {
    std::string row;
    for (int x = 0; x < 320; ++x) {
      // The far edges reach the top of the range: x of 319 gives red 255 and y of 199 gives green
      // 255. Blue stays at 96, which is about 24 in 6-bit units.
      row += static_cast<char>(x * 255 / 319);
      row += static_cast<char>(y * 255 / 199);
      row += static_cast<char>(96);
    }
    rows.push_back(row);
  }
  WriteBytes("in.png", Png(320, 200, 8, 2, rows));
  ASSERT_EQ(Tool("from-png in.png out.pal out.kuv").status, 0);
  const std::string picture = ReadBytes("out.kuv");
  ASSERT_EQ(picture.size(), 64007u);
  EXPECT_EQ(picture.substr(0, 7), Header(0xA000, 0, 64000));
  const auto palette = PaletteLines(ReadBytes("out.pal"));
  ASSERT_EQ(palette.size(), 256u);
  // Each pixel's colour stays near the original (6-bit units).
  for (const auto& [x, y] :
       {std::pair{0, 0}, {319, 0}, {160, 100}, {319, 199}}) {
    // The 7 skips the header. The cast is needed because a char above 127 may be negative, which
    // would index outside the palette.
    const auto& c =
        palette[static_cast<unsigned char>(picture[7 + y * 320 + x])];
    EXPECT_NEAR(c[0], x * 63 / 319, 5) << x << "," << y;
    EXPECT_NEAR(c[1], y * 63 / 199, 5) << x << "," << y;
    EXPECT_NEAR(c[2], 24, 5) << x << "," << y;
  }
}

TEST(PictureToolTest, SmallPalettePngKeepsItsIndicesAndColours) {
  ScratchDir dir;
  // 4 bits per pixel, 16 colours; pixel x shows colour x % 16.
  std::string colours;
  for (int i = 0; i < 16; ++i) {
    colours += static_cast<char>(i * 17);
    colours += static_cast<char>(255 - i * 17);
    colours += static_cast<char>(i == 15 ? 255 : 0);
  }
  std::vector<std::string> rows(200);
  for (auto& row : rows) {
    for (int x = 0; x < 320; x += 2) {
      // Two pixels share a byte, the left one in the high half: pixels 14 and 15 give EF.
      row += static_cast<char>((x % 16) << 4 | ((x + 1) % 16));
    }
  }
  WriteBytes("in.png", Png(320, 200, 4, 3, rows, colours));
  ASSERT_EQ(Tool("from-png in.png out.pal out.kuv").status, 0);
  const std::string picture = ReadBytes("out.kuv");
  ASSERT_EQ(picture.size(), 64007u);
  for (int x : {0, 1, 15, 16, 319}) {
    EXPECT_EQ(picture[7 + 199 * 320 + x], x % 16) << x;
  }
  const auto palette = PaletteLines(ReadBytes("out.pal"));
  EXPECT_EQ(palette[1], (std::vector<int>{4, 59, 0}));  // 17, 238, 0
  EXPECT_EQ(palette[15], (std::vector<int>{63, 0, 63}));
  EXPECT_EQ(palette[16], (std::vector<int>{0, 0, 0}));  // not in the PNG
}

// PNG's IHDR: width, height and colour type.
struct PngHeader {
  std::uint32_t width = 0, height = 0;
  // -1 is not a PNG colour type, so a header that could not be read does not match the expected
  // one.
  int colour_type = -1;
};

PngHeader HeaderOf(const std::string& png) {
  const auto be32 = [&png](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      v = v << 8 | static_cast<unsigned char>(png[at + k]);
    }
    return v;
  };
  // 33 bytes are the signature of 8 and the whole IHDR chunk: length 4, type 4, data 13, checksum
  // 4. The reads at 16, 20 and 25 therefore stay inside the string.
  if (png.size() < 33 || png.substr(0, 8) != "\x89PNG\r\n\x1a\n" ||
      png.substr(12, 4) != "IHDR") {
    return {};
  }
  return {be32(16), be32(20), static_cast<unsigned char>(png[25])};
}

// Gathers 6 bits per digit and takes out a byte whenever 8 are there. Decoding stops at the first
// character that is not a digit, so the text may run on past the encoded part. QQ== gives one
// byte: of its 12 bits the top 8 are 65, and the other 4 are dropped.
std::string FromBase64(const std::string& text) {
  static const std::string kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const std::size_t digit = kDigits.find(c);
    if (digit == std::string::npos) break;  // '=' or the end
    bits = bits << 6 | static_cast<std::uint32_t>(digit);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return bytes;
}

TEST(PictureToolTest, IconsInTheThemesSizesAndScalable) {
  ScratchDir dir;
  const std::string data = std::string(RAVINELO_SOURCE_DIR) + "/data/";
  const std::string files = data + "ravinelo.pal " + data + "ravinelo.kuv ";
  for (int size : {48, 128, 176, 256}) {
    const std::string out = "icon" + std::to_string(size) + ".png";
    ASSERT_EQ(
        Tool("to-icon " + std::to_string(size) + " " + files + out).status, 0);
    const PngHeader header = HeaderOf(ReadBytes(out));
    EXPECT_EQ(header.width, static_cast<std::uint32_t>(size));
    EXPECT_EQ(header.height, static_cast<std::uint32_t>(size));
    EXPECT_EQ(header.colour_type, 6) << "RGBA, for the transparent ground";
  }
  // The scalable icon holds the icon at the picture's own pixels.
  ASSERT_EQ(Tool("to-icon scalable " + files + "icon.svg").status, 0);
  const std::string svg = ReadBytes("icon.svg");
  // rfind from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("image-rendering:pixelated"), std::string::npos);
  const std::string marker = "data:image/png;base64,";
  const std::size_t at = svg.find(marker);
  ASSERT_NE(at, std::string::npos);
  // The text after the marker includes the rest of the SVG, where decoding stops at the first
  // foreign character. icon176.png comes from the loop above, which must run first.
  EXPECT_EQ(FromBase64(svg.substr(at + marker.size())),
            ReadBytes("icon176.png"));
}

TEST(PictureToolTest, BadInputIsRefusedWithAReason) {
  ScratchDir dir;
  std::string palette;
  for (int i = 0; i < 768; ++i) palette += "1\r\n";
  WriteBytes("good.pal", palette);
  WriteBytes("short.pal", palette.substr(0, palette.size() - 3));  // 767
  std::string picture = Header(0xA000, 0, 64000);
  picture.resize(7 + 64000, '\x02');
  WriteBytes("good.kuv", picture);
  WriteBytes("six.kuv", picture.substr(0, 6));
  WriteBytes("cut.kuv", picture.substr(0, 7 + 1000));
  // Offset, length and data agree here, which leaves the segment as the reason to refuse.
  WriteBytes("text.kuv", Header(0xB800, 0, 4000) + picture.substr(7, 4000));
  // 0x1000 is 4096, and 4096 + 64000 is 68096, more than the window's 65536.
  WriteBytes("past.kuv", Header(0xA000, 0x1000, 64000) + picture.substr(7));
  std::vector<std::string> rows(50, std::string(100 * 3, '\x40'));
  WriteBytes("small.png", Png(100, 50, 8, 2, rows));
  std::vector<std::string> full(200, std::string(320 * 3, '\x40'));
  const std::string good_png = Png(320, 200, 8, 2, full);
  // 200 bytes keep the signature and IHDR whole and end inside the IDAT data.
  WriteBytes("cut.png", good_png.substr(0, 200));
  WriteBytes("not.png", "GIF89a and more");

  const struct {
    std::string arguments;
    std::string reason;
  } cases[] = {
      {"to-png missing.pal good.kuv out.png", "File not found"},
      {"to-png short.pal good.kuv out.png", "Input past end of file"},
      {"to-png good.pal missing.kuv out.png", "missing.kuv"},
      {"to-png good.pal six.kuv out.png", "7-byte"},
      {"to-png good.pal cut.kuv out.png", "holds 1000 data bytes"},
      {"to-png good.pal text.kuv out.png", "segment B800"},
      {"to-png good.pal past.kuv out.png", "past the end"},
      {"from-png missing.png out.pal out.kuv", "missing.png"},
      {"from-png not.png out.pal out.kuv", "not a PNG file"},
      {"from-png small.png out.pal out.kuv", "100 x 50"},
      {"from-png cut.png out.pal out.kuv", "cut.png"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool(c.arguments);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_NE(run.error.find(c.reason), std::string::npos)
        << c.arguments << ": " << run.error;
    // Nothing is written from bad input.
    EXPECT_FALSE(std::filesystem::exists("out.png")) << c.arguments;
    EXPECT_FALSE(std::filesystem::exists("out.pal")) << c.arguments;
  }
  // Wrong usage, here too few arguments or an unknown command, gives 2 and so differs from the 1
  // for bad input.
  EXPECT_EQ(Tool("to-png good.pal").status, 2);
  EXPECT_EQ(Tool("convert a b c").status, 2);
}

}  // namespace
}  // namespace ravinelo

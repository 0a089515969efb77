// The console's 24-bit picture on the bytes it writes: wine's console takes
// VT sequences but counts their bytes as columns, so the picture cannot be
// read back from a console there.
#include "hosts/windows_console/vt_picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "title/title_sequence.h"

namespace ravinelo {
namespace {

// Fills the pixels x0 <= x < x1, y0 <= y < y1 with register `index`.
void Fill(Pc& pc, int x0, int y0, int x1, int y1, std::uint8_t index) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x)
      pc.frame_buffer[y * kPictureWidth + x] = index;
  }
}

// A picture of 2 x 2 cells: the top left one white over black, the top
// right one red, the bottom row green.
Pc KnownPicture() {
  Pc pc;
  pc.display.current.mode = 13;
  pc.colours.SetRegister(1, Rgb6{63, 63, 63});
  pc.colours.SetRegister(2, Rgb6{63, 0, 0});
  pc.colours.SetRegister(3, Rgb6{0, 63, 0});
  Fill(pc, 0, 0, 160, 50, 1);
  Fill(pc, 160, 0, 320, 100, 2);
  Fill(pc, 0, 100, 320, 200, 3);
  return pc;
}

TEST(VtPictureTest, FrameDrawsChangedRowsInTrueColour) {
  Pc pc = KnownPicture();
  VtPicture picture;
  EXPECT_FALSE(picture.laid());
  picture.Lay(pc, 2, 2);
  ASSERT_TRUE(picture.laid());
  // An upper half block in both colours; a cell of one colour with that
  // colour alone (the space's background), then the same colour kept.
  EXPECT_EQ(picture.Frame(pc.colours),
            "\x1b[1;1H\x1b[38;2;255;255;255;48;2;0;0;0m\u2580"
            "\x1b[48;2;255;0;0m "
            "\x1b[2;1H\x1b[48;2;0;255;0m  ");
  EXPECT_EQ(picture.Frame(pc.colours), "");
  // A register's change redraws only the rows that show it.
  pc.colours.SetRegister(3, Rgb6{0, 0, 63});
  EXPECT_EQ(picture.Frame(pc.colours), "\x1b[2;1H\x1b[48;2;0;0;255m  ");
  // Laid out again, everything is drawn again.
  picture.Lay(pc, 2, 2);
  EXPECT_EQ(picture.Frame(pc.colours).substr(0, 6), "\x1b[1;1H");
}

// In sixel: the picture centred above the last row for the console's cell
// size, erased to black before the first image; a pass of the fade is the
// same pixel data behind a new palette, and a pass without a change writes
// nothing.
TEST(VtPictureTest, SixelImageIsPlacedAboveTheLastRowAndRepainted) {
  const struct {
    int cell_width, cell_height;
    std::string place, size;
  } cases[] = {
      // Windows Terminal's cells: 533 x 400 pixels in 54 x 20 cells.
      {10, 20, "\x1b[3;14H", "\"1;1;533;400"},
      // 8 x 16: 24 rows of 16 pixels high, so the image is 512 x 384.
      {8, 16, "\x1b[1;9H", "\"1;1;512;384"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell_width);
    Pc pc = KnownPicture();
    VtPicture picture;
    picture.LaySixels(pc, kScreenColumns, kScreenRows, c.cell_width,
                      c.cell_height);
    ASSERT_TRUE(picture.sixels());
    const std::string first = picture.Frame(pc.colours);
    const std::string image = c.place + "\x1bP0;1;0q" + c.size;
    EXPECT_TRUE(first.starts_with("\x1b[48;2;0;0;0m\x1b[2J\x1b[m" + image));
    EXPECT_NE(first.find("#3;2;0;100;0"), std::string::npos);
    EXPECT_TRUE(first.ends_with("\x1b\\"));
    EXPECT_EQ(picture.Frame(pc.colours), "");

    pc.colours.SetRegister(3, Rgb6{0, 0, 63});
    const std::string next = picture.Frame(pc.colours);
    EXPECT_TRUE(next.starts_with(image));
    EXPECT_NE(next.find("#3;2;0;0;100"), std::string::npos);
    // The pixel data after the palette is the same.
    const auto data = [](const std::string& frame) {
      return frame.substr(frame.find("#1", frame.find("#3;2;")));
    };
    EXPECT_EQ(data(next), data(first));
  }
}

// A host on virtual time that hands each shown pass to the picture.
class FrameHost : public Host {
 public:
  explicit FrameHost(VtPicture& picture) : picture_(picture) {}
  void Present(const Pc& pc) override {
    frames.push_back(picture_.Frame(pc.colours));
  }
  void WaitInput(Pc&, std::optional<std::chrono::milliseconds>) override {}
  void Sleep(std::chrono::milliseconds duration) override { now_ += duration; }
  std::chrono::steady_clock::time_point Now() const override { return now_; }
  void Bell() override {}
  void WriteStdout(std::string_view) override {}
  bool StdinIsConsole() const override { return true; }
  bool StdoutIsConsole() const override { return true; }
  void Restore() override {}

  std::vector<std::string> frames;

 private:
  VtPicture& picture_;
  std::chrono::steady_clock::time_point now_{};
};

TEST(VtPictureTest, TheFadeWritesEachOfItsPassesDownToNearBlack) {
  Pc pc = KnownPicture();
  VtPicture picture;
  picture.Lay(pc, kScreenColumns, kScreenRows);
  FrameHost host(picture);
  host.Present(pc);
  const auto start = host.Now();
  FadeOut(pc, host);
  EXPECT_GE(host.Now() - start, std::chrono::milliseconds(990));
  ASSERT_EQ(host.frames.size(), 1u + kFadePasses);
  for (std::size_t pass = 1; pass < host.frames.size(); ++pass) {
    EXPECT_FALSE(host.frames[pass].empty()) << "pass " << pass;
  }
  // The last pass leaves each component at 0 or 1 of 63 (|c - 1| steps a
  // component at 0 to 1): no colour above 4 of 255 is set.
  const std::string& last = host.frames.back();
  const std::regex colour("[34]8;2;(\\d+);(\\d+);(\\d+)");
  int colours = 0;
  for (auto it = std::sregex_iterator(last.begin(), last.end(), colour);
       it != std::sregex_iterator(); ++it, ++colours) {
    for (int component = 1; component <= 3; ++component) {
      EXPECT_LE(std::stoi((*it)[component].str()), 4) << it->str();
    }
  }
  EXPECT_GT(colours, 0);
}

}  // namespace
}  // namespace ravinelo

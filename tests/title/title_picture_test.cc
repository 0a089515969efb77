/*
 * Loads pictures and palettes from files and checks what reaches the frame buffer, the colour
 * registers and the host. LoadMemoryImage is tried alone on picture files, ShowPicture on a pair
 * that shares a name, one ending in .pal and one in .kuv. ShowPicture must read and close the
 * palette before it opens the picture, and a failure in either must leave the registers black and
 * present nothing. FatalErrorOf turns a stop into its number, with 0 for none, and FileEvents
 * records the order of the file accesses.
 */
#include "title/title_picture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/display.h"
#include "runtime/stops.h"
#include "support/picture_files.h"
#include "support/scratch_dir.h"
#include "tests/support/scripted_host.h"

namespace ravinelo {
namespace {

using testing::FatalErrorOf;
using testing::PaletteText;
using testing::PictureFile;
using testing::SamplePalette;
using testing::SamplePixels;
using testing::ScratchDir;
using testing::WriteBytes;

// Filler for the frame buffer. A write of this same value would go unseen, so data whose extent is
// measured must avoid it.
constexpr std::uint8_t kUntouched = 0x77;

bool AllBlack(const Pc& pc) {
  for (int k = 0; k < 256; ++k) {
    if (pc.colours.Register(k) != Rgb6{}) return false;
  }
  return true;
}

// Gives each test a machine in mode 13 with a marked frame buffer, a host and a scratch directory.
// The tests name their files relative to the working directory, which is that scratch directory
// while the fixture lives.
class TitlePictureTest : public ::testing::Test {
 protected:
  TitlePictureTest() {
    SetDisplayMode(pc_, 13);
    pc_.frame_buffer.fill(kUntouched);
  }

  // The frame buffer bytes that differ from kUntouched, as (offset, count).
  std::pair<std::size_t, std::size_t> WrittenRange() const {
    std::size_t first = kFrameBufferSize, last = 0;
    for (std::size_t i = 0; i < kFrameBufferSize; ++i) {
      if (pc_.frame_buffer[i] != kUntouched) {
        first = std::min(first, i);
        last = i;
      }
    }
    if (first == kFrameBufferSize) return {0, 0};
    // Both ends are included, so a single byte at 300 gives (300, 1). Untouched bytes between the
    // ends would be counted as well.
    return {first, last - first + 1};
  }

  ScratchDir dir_;
  Pc pc_;
  ScriptedHost host_;
};

TEST_F(TitlePictureTest, LoadMemoryImageCases) {
  // Data bytes never equal to kUntouched, so every written byte shows.
  const std::string data(2000, '\x11');
  // 65000 + 536 is 65536, the window's end, and 537 is one too many. The largest offset and length
  // add up to 131070; in 16 bits that sum would wrap to 65534 and look as if it fitted.
  const struct {
    const char* name;
    std::string file;
    // The expected stop, 0 when the load succeeds; {} in a row also means 0.
    int error;
    std::size_t written_offset, written_count;
  } kCases[] = {
      {"full picture", PictureFile(0xA000, 0, 2000, data), 0, 0, 2000},
      {"identification byte 0",
       PictureFile(0xA000, 0, 100, data.substr(0, 100), 0),
       {},
       0,
       100},
      {"bytes after the data", PictureFile(0xA000, 10, 100, data), 0, 10, 100},
      {"length 0", PictureFile(0xA000, 500, 0, ""), 0, 0, 0},
      {"up to the window's end",
       PictureFile(0xA000, 65000, 536, data),
       {},
       65000,
       536},
      {"empty file", "", error::kBadFileMode, 0, 0},
      {"6 bytes", PictureFile(0xA000, 0, 100, "").substr(0, 6),
       error::kBadFileMode, 0, 0},
      {"short data lands", PictureFile(0xA000, 0, 64000, data.substr(0, 1000)),
       error::kBadFileMode, 0, 1000},
      {"short data at an offset",
       PictureFile(0xA000, 300, 500, data.substr(0, 1)), error::kBadFileMode,
       300, 1},
      {"segment of the text screen", PictureFile(0xB800, 0, 100, data),
       error::kBadFileMode, 0, 0},
      {"segment 0", PictureFile(0x0000, 0, 100, data), error::kBadFileMode, 0,
       0},
      {"range past the window", PictureFile(0xA000, 65000, 537, data),
       error::kBadFileMode, 0, 0},
      {"largest offset and length", PictureFile(0xA000, 0xFFFF, 0xFFFF, data),
       error::kBadFileMode, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cases share one Pc, so bytes from the case before must be wiped or they would count as
    // written.
    pc_.frame_buffer.fill(kUntouched);
    WriteBytes("picture.kuv", c.file);
    EXPECT_EQ(FatalErrorOf([&] { LoadMemoryImage(pc_, "picture.kuv"); }),
              c.error);
    const auto [offset, count] = WrittenRange();
    EXPECT_EQ(count, c.written_count);
    // With nothing written WrittenRange gives offset 0, whatever the header says, as for length 0
    // at offset 500.
    if (c.written_count > 0) {
      EXPECT_EQ(offset, c.written_offset);
    }
  }
}

TEST_F(TitlePictureTest, LoadMemoryImageOpeningErrors) {
  ::mkdir("folder.kuv", 0755);
  EXPECT_EQ(FatalErrorOf([&] { LoadMemoryImage(pc_, "none.kuv"); }),
            error::kFileNotFound);
  EXPECT_EQ(FatalErrorOf([&] { LoadMemoryImage(pc_, "none/x.kuv"); }),
            error::kPathNotFound);
  EXPECT_EQ(FatalErrorOf([&] { LoadMemoryImage(pc_, "folder.kuv"); }),
            error::kPathFileAccessError);

  // Another program holding the file locked for writing.
  WriteBytes("locked.kuv", PictureFile(0xA000, 0, 1, "a"));
  const int other = ::open("locked.kuv", O_RDWR);
  ASSERT_GE(other, 0);
  // A flock lock belongs to the open file description, so it stands in the way of the loader's own
  // open even within one process. The later call with LOCK_SH on the same descriptor converts this
  // lock instead of adding a second one.
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  EXPECT_EQ(FatalErrorOf([&] { LoadMemoryImage(pc_, "locked.kuv"); }),
            error::kPermissionDenied);
  // A reader beside this one is no obstacle.
  ASSERT_EQ(::flock(other, LOCK_SH), 0);
  EXPECT_EQ(FatalErrorOf([&] { LoadMemoryImage(pc_, "locked.kuv"); }), 0);
  EXPECT_EQ(pc_.frame_buffer[0], 'a');
  ::close(other);
}

TEST_F(TitlePictureTest, LoadMemoryImageMatchesTheNameRegardlessOfCase) {
  // The directory holds only the upper-case name, so on a case-sensitive file system an exact
  // lookup of title.kuv would not find it.
  WriteBytes("TITLE.KUV", PictureFile(0xA000, 0, 1, "q"));
  EXPECT_EQ(FatalErrorOf([&] { LoadMemoryImage(pc_, "title.kuv"); }), 0);
  EXPECT_EQ(pc_.frame_buffer[0], 'q');
}

TEST_F(TitlePictureTest, ShowPictureShowsThePictureInItsColours) {
  const std::string pixels = SamplePixels();
  WriteBytes("t.pal", PaletteText(SamplePalette()));
  WriteBytes("t.kuv", PictureFile(0xA000, 0, 64000, pixels));
  int black_presents = 0;
  // A true AllBlack adds 1, so a single present before the palette is written is enough to fail
  // the test.
  host_.set_on_present([&](Pc& pc) { black_presents += AllBlack(pc); });

  ShowPicture(pc_, host_, "t");

  EXPECT_EQ(host_.presents(), 1);
  EXPECT_EQ(black_presents, 0) << "shown only with the palette written";
  for (int k = 0; k < 256; ++k) {
    // Register 100, for example, must hold 36, 57, 14: 100, 121 and 142 less multiples of 64.
    EXPECT_EQ(pc_.colours.Register(k),
              (Rgb6{static_cast<std::uint8_t>(k % 64),
                    static_cast<std::uint8_t>((k + 21) % 64),
                    static_cast<std::uint8_t>((k + 42) % 64)}))
        << k;
  }
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), pc_.frame_buffer.begin(),
                         [](char a, std::uint8_t b) {
                           // char may be signed, so without the cast a pixel of 128 or more would
                           // compare as negative and never match.
                           return static_cast<std::uint8_t>(a) == b;
                         }));
  EXPECT_EQ(pc_.frame_buffer[64000], kUntouched);
}

TEST_F(TitlePictureTest, ShippedTitlePictureLoads) {
  ShowPicture(pc_, host_, RAVINELO_SOURCE_DIR "/data/ravinelo");
  std::set<std::tuple<int, int, int>> colours_used;
  for (std::size_t i = 0; i < 64000; ++i) {
    // Colours are counted through the pixels, so registers that no pixel uses add nothing and
    // equal registers count once.
    const Rgb6 c = pc_.colours.Register(pc_.frame_buffer[i]);
    colours_used.insert({c.red, c.green, c.blue});
  }
  EXPECT_GE(colours_used.size(), 64u);
  EXPECT_EQ(pc_.frame_buffer[64000], kUntouched) << "64000 bytes, no more";
}

TEST_F(TitlePictureTest, PaletteValuesAndLayouts) {
  // A picture of length 0 loads without error and lets ShowPicture get as far as writing the
  // palette.
  WriteBytes("t.kuv", PictureFile(0xA000, 0, 0, ""));
  std::vector<int> values = SamplePalette();
  const struct {
    const char* name;
    std::string text;
  } kCases[] = {
      {"one per line", PaletteText(values, 1)},
      {"three per line", PaletteText(values, 3)},
      {"all on one line", PaletteText(values, 0)},
      {"800 values", PaletteText([&] {
         auto more = values;
         more.resize(800, 99999);  // past the 768th, never read
         return more;
       }())},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh machine for each layout keeps the registers of the last one from passing for this
    // one's.
    Pc pc;
    WriteBytes("t.pal", c.text);
    ShowPicture(pc, host_, "t");
    EXPECT_EQ(pc.colours.Register(0), (Rgb6{0, 21, 42}));
    EXPECT_EQ(pc.colours.Register(100), (Rgb6{36, 57, 14}));
    EXPECT_EQ(pc.colours.Register(255), (Rgb6{63, 20, 41}));
  }

  // Values outside 0 to 63 show as their remainder modulo 64.
  std::string text = "64,127,-1\r\n63.6,65,-64\r\n,,-32768\r\n";
  // Nine values stand in the text above, so this brings the count to 768.
  for (int n = 9; n < 768; ++n) text += "1\r\n";
  WriteBytes("t.pal", text);
  ShowPicture(pc_, host_, "t");
  EXPECT_EQ(pc_.colours.Register(0), (Rgb6{0, 63, 63}));
  EXPECT_EQ(pc_.colours.Register(1), (Rgb6{0, 1, 0}));
  EXPECT_EQ(pc_.colours.Register(2), (Rgb6{0, 0, 0}));
  EXPECT_EQ(pc_.colours.Register(3), (Rgb6{1, 1, 1}));
}

TEST_F(TitlePictureTest, EveryFailureLeavesTheRegistersBlack) {
  const std::string palette = PaletteText(SamplePalette());
  std::vector<int> short_values = SamplePalette();
  short_values.pop_back();
  // The bad values stand before a full palette, so the count suffices and the value alone causes
  // the stop. The short picture comes with a good palette, which must still not reach the
  // registers.
  const struct {
    const char* name;
    // An absent value means that the file is not written.
    std::optional<std::string> palette, picture;
    int error;
  } kCases[] = {
      {"no palette file",
       {},
       PictureFile(0xA000, 0, 1, "a"),
       error::kFileNotFound},
      {"767 values", PaletteText(short_values), PictureFile(0xA000, 0, 1, "a"),
       error::kInputPastEnd},
      {"value out of range", "1,2,40000\r\n" + palette,
       PictureFile(0xA000, 0, 1, "a"), error::kOverflow},
      {"type suffix", "1.5%\r\n" + palette, PictureFile(0xA000, 0, 1, "a"),
       error::kTypeMismatch},
      {"no picture file", palette, {}, error::kFileNotFound},
      {"6-byte picture", palette, PictureFile(0xA000, 0, 1, "").substr(0, 6),
       error::kBadFileMode},
      {"short picture", palette,
       PictureFile(0xA000, 0, 64000, std::string(1000, 'p')),
       error::kBadFileMode},
      {"bad segment", palette, PictureFile(0xA001, 0, 1, "a"),
       error::kBadFileMode},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Pc pc;
    SetDisplayMode(pc, 13);
    // Each case needs its own directory: the one without a picture must not find the t.kuv of an
    // earlier case.
    ScratchDir dir;
    if (c.palette) WriteBytes("t.pal", *c.palette);
    if (c.picture) WriteBytes("t.kuv", *c.picture);
    EXPECT_EQ(FatalErrorOf([&] { ShowPicture(pc, host_, "t"); }), c.error);
    EXPECT_TRUE(AllBlack(pc));
  }
  EXPECT_EQ(host_.presents(), 0);
}

// File events in a directory, in the order they happened.
class FileEvents {
 public:
  // IN_NONBLOCK lets Take end once the queue is empty instead of waiting for more events. The
  // watch sees what happens from here on, so files a test prepares must be written first or their
  // own opens and closes would be listed.
  explicit FileEvents(const std::string& directory)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(fd_, directory.c_str(), IN_OPEN | IN_CLOSE | IN_ACCESS);
  }
  ~FileEvents() { ::close(fd_); }

  // Events of the directory's entries as "open t.pal", "read t.pal", "close
  // t.pal".
  std::vector<std::string> Take() {
    std::vector<std::string> events;
    alignas(inotify_event) char buffer[16384];
    ssize_t size;
    while ((size = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* p = buffer; p < buffer + size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        // Events vary in size: the name follows the fixed part, and len includes the null bytes
        // that pad it.
        p += sizeof(inotify_event) + event->len;
        // Events of the watched directory itself (a name lookup) have no name.
        if (event->len == 0) continue;
        const std::string name = event->name;
        // The watch asks for opens, reads and closes, so a named event that is neither of the
        // first two is a close.
        const char* what = (event->mask & IN_OPEN)     ? "open "
                           : (event->mask & IN_ACCESS) ? "read "
                                                       : "close ";
        if (events.empty() || events.back() != what + name) {
          events.push_back(what + name);  // repeated reads count once
        }
      }
    }
    return events;
  }

 private:
  int fd_;
};

TEST_F(TitlePictureTest, PaletteIsReadAndClosedBeforeThePictureIsOpened) {
  WriteBytes("t.pal", PaletteText(SamplePalette()));
  // A directory as the picture: opening it succeeds and shows as an event,
  // and the load then stops with 75.
  ::mkdir("t.kuv", 0755);
  FileEvents events(dir_.path().string());
  EXPECT_EQ(FatalErrorOf([&] { ShowPicture(pc_, host_, "t"); }),
            error::kPathFileAccessError);
  EXPECT_EQ(events.Take(),
            (std::vector<std::string>{"open t.pal", "read t.pal", "close t.pal",
                                      "open t.kuv", "close t.kuv"}));
  EXPECT_TRUE(AllBlack(pc_));
}

TEST_F(TitlePictureTest, MissingPictureStopsAfterThePaletteWasReadAndClosed) {
  WriteBytes("t.pal", PaletteText(SamplePalette()));
  FileEvents events(dir_.path().string());
  EXPECT_EQ(FatalErrorOf([&] { ShowPicture(pc_, host_, "t"); }),
            error::kFileNotFound);
  // A file that does not exist cannot be opened, so no event names t.kuv.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"open t.pal", "read t.pal",
                                                     "close t.pal"}));
  EXPECT_TRUE(AllBlack(pc_));
}

TEST_F(TitlePictureTest, ShortPaletteStopsBeforeThePictureIsOpened) {
  std::vector<int> values = SamplePalette();
  values.pop_back();
  WriteBytes("t.pal", PaletteText(values));
  ::mkdir("t.kuv", 0755);  // opening it would give 75
  FileEvents events(dir_.path().string());
  EXPECT_EQ(FatalErrorOf([&] { ShowPicture(pc_, host_, "t"); }),
            error::kInputPastEnd);
  // The events of the palette are left unchecked; what matters is that none names the picture.
  for (const std::string& event : events.Take()) {
    EXPECT_EQ(event.find("t.kuv"), std::string::npos) << event;
  }
  EXPECT_TRUE(AllBlack(pc_));
}

}  // namespace
}  // namespace ravinelo

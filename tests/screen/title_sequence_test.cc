/*
 * Calls ShowTitle directly with a machine state, a scripted host and a console, and checks what it
 * leaves behind. Keys reach it from the host's script, at the cost of a recorded wait, or straight
 * from the queue in pc_. Callbacks on present read or add to that state while the picture is shown
 * and fades. A normal run must end in an empty 80-column text screen, a failed one in mode 13 with
 * black registers.
 */
#include "title/title_sequence.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "runtime/display.h"
#include "runtime/stops.h"
#include "runtime/text_console.h"
#include "support/picture_files.h"
#include "support/scratch_dir.h"
#include "tests/support/scripted_host.h"

namespace ravinelo {
namespace {

using std::chrono::milliseconds;
using testing::PaletteText;
using testing::PictureFile;
using testing::SamplePalette;
using testing::SamplePixels;
using testing::ScratchDir;
using testing::WriteBytes;

// The program's start: the title files in the current directory, the display
// in the 80-column text mode.
class TitleSequenceTest : public ::testing::Test {
 protected:
  TitleSequenceTest() {
    WriteBytes("ravinelo.pal", PaletteText(SamplePalette()));
    WriteBytes("ravinelo.kuv", PictureFile(0xA000, 0, 64000, SamplePixels()));
    RecordStartMode(pc_);
  }

  void ExpectClearTextScreen() {
    EXPECT_EQ(pc_.display.current, (DisplayMode{0, 80, 25}));
    EXPECT_EQ(pc_.screen.columns(), 80);
    EXPECT_EQ(pc_.screen.cursor_row(), 1);
    EXPECT_EQ(pc_.screen.cursor_column(), 1);
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        ASSERT_EQ(pc_.screen.At(row, column), Cell{});
      }
    }
  }

  // console_ is built from pc_ and host_, so both must be declared before it.
  ScratchDir dir_;
  Pc pc_;
  ScriptedHost host_;
  TextConsole console_{pc_, host_};
};

TEST_F(TitleSequenceTest, AKeyAlreadyWaitingEndsTheWaitAtOnce) {
  // Queued directly, not scripted, so the key is there before ShowTitle would have to block; a
  // blocking wait would leave a snapshot.
  std::vector<KeyEvent> x = {keys::Char('x')};
  pc_.keys.TakeAll(x);
  ShowTitle(pc_, host_, console_);
  EXPECT_TRUE(host_.snapshots().empty()) << "no wait for input";
  EXPECT_TRUE(pc_.keys.Empty()) << "the key was consumed";
  EXPECT_EQ(host_.presents(), 1 + 64);  // the picture, then each fade pass
  ExpectClearTextScreen();
}

TEST_F(TitleSequenceTest, WaitsInTheHostAndBreakDoesNotEndTheWait) {
  host_.Add(keys::Break());
  host_.Add(keys::Char('a'));
  Rgb6 shown_at_wait;
  host_.set_on_present([&](Pc& pc) {
    // Sampled during the first present: by the time ShowTitle returns, mode 0 has loaded its own
    // colours.
    if (host_.presents() == 1) shown_at_wait = pc.colours.Register(100);
  });

  ShowTitle(pc_, host_, console_);

  // One blocking wait per key: the break did not end the wait, the key did.
  ASSERT_EQ(host_.snapshots().size(), 2u);
  EXPECT_EQ(host_.snapshots()[0].mode.mode, 13);
  EXPECT_EQ(host_.snapshots()[1].mode.mode, 13);
  EXPECT_EQ(shown_at_wait, (Rgb6{36, 57, 14})) << "the picture's own colours";
  EXPECT_EQ(host_.keys_left(), 0u);
  EXPECT_TRUE(pc_.keys.Empty());
  ExpectClearTextScreen();
}

TEST_F(TitleSequenceTest, KeysTypedDuringTheFadeReachTheFirstReply) {
  host_.Add(keys::Char('a'));
  host_.set_on_present([&](Pc& pc) {
    // Stays empty on the other presents. Present 1 is the picture and 2 to 65 are the fade passes,
    // so 10 and 40 both fall inside the fade.
    std::vector<KeyEvent> typed;
    if (host_.presents() == 10) typed.push_back(keys::Char('4'));
    if (host_.presents() == 40) typed.push_back(keys::Char('2'));
    pc.keys.TakeAll(typed);
  });
  ShowTitle(pc_, host_, console_);
  ASSERT_EQ(pc_.keys.Size(), 2u);

  // The script supplies just Enter; the digits must come from the queue, in the order typed.
  host_.Add(keys::Enter());
  EXPECT_EQ(console_.AskText(""), "42");
}

TEST_F(TitleSequenceTest, LeavesTheEightyColumnTextScreenInDefaultColours) {
  host_.Add(keys::Char(' '));
  ShowTitle(pc_, host_, console_);
  ExpectClearTextScreen();
  // The fade left every register at 0 or 1; mode 0 loaded its colours.
  EXPECT_EQ(pc_.colours.Register(7), (Rgb6{42, 42, 42}));
  EXPECT_EQ(pc_.colours.Register(63), (Rgb6{63, 63, 63}));
  for (std::size_t i = 0; i < kFrameBufferSize; i += 997) {
    ASSERT_EQ(pc_.frame_buffer[i], 0) << i;
  }
  // 70 characters fit a row of 80 but would wrap at 40 columns, so an empty row 2 confirms the
  // width.
  console_.PrintText(std::string(70, 'x'));
  EXPECT_EQ(ScriptedHost::Capture(pc_).Row(1), std::string(70, 'x'));
  EXPECT_EQ(ScriptedHost::Capture(pc_).Row(2), "");
}

TEST_F(TitleSequenceTest, FadeTakesAboutOneSecond) {
  host_.Add(keys::Char(' '));
  ShowTitle(pc_, host_, console_);
  // Over 64 passes these bounds allow roughly 14.1 to 15.6 ms a pass.
  EXPECT_GE(host_.elapsed(), milliseconds(900));
  EXPECT_LE(host_.elapsed(), milliseconds(1000));
}

TEST_F(TitleSequenceTest, AFailureStopsInMode13WithTheRegistersBlack) {
  for (const char* missing : {"ravinelo.pal", "ravinelo.kuv"}) {
    SCOPED_TRACE(missing);
    ::unlink(missing);
    // A new machine each round, so the mode and registers left by the first failure can't satisfy
    // the second round's checks.
    Pc pc;
    RecordStartMode(pc);
    TextConsole console(pc, host_);
    try {
      ShowTitle(pc, host_, console);
      FAIL() << "no stop";
    } catch (const Stop& stop) {
      EXPECT_EQ(stop.kind, StopKind::kFatalError);
      EXPECT_EQ(stop.error_number, 53);
    }
    EXPECT_EQ(pc.display.current.mode, 13);
    for (int k = 0; k < 256; ++k) {
      ASSERT_EQ(pc.colours.Register(k), Rgb6{}) << "register " << k;
    }
    RestoreStartMode(pc);
    EXPECT_EQ(pc.display.current, (DisplayMode{0, 80, 25}));
    // Puts the palette back, so the second round stops at the missing ravinelo.kuv and not at the
    // palette again.
    WriteBytes("ravinelo.pal", PaletteText(SamplePalette()));
  }
  EXPECT_TRUE(host_.snapshots().empty()) << "no wait for a key";
}

}  // namespace
}  // namespace ravinelo

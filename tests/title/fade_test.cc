/*
 * Runs FadeOut on a Pc whose 256 colour registers hold known values, with a ScriptedHost as the
 * display and clock, and checks both the colours and the timing. The host's present callback sees
 * the machine after each pass, so a test can copy the registers there or move the clock on. The
 * callback therefore has to be set before FadeOut is called.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/support/scripted_host.h"
#include "title/title_sequence.h"

namespace ravinelo {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(FadeOutTest, ComponentsStepDownByOneAndBounceAtZero) {
  const struct {
    // at_end is the state after 64 passes. A component v reaches 0 on pass v and then swaps
    // between 1 and 0: 63 has one pass left and ends at 1, while 42 has 22 left and ends at 0.
    Rgb6 start, after_one, after_two, at_end;
  } kCases[] = {
      {{63, 63, 63}, {62, 62, 62}, {61, 61, 61}, {1, 1, 1}},
      {{42, 21, 0}, {41, 20, 1}, {40, 19, 0}, {0, 1, 0}},
      {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
      {{1, 2, 3}, {0, 1, 2}, {1, 0, 1}, {1, 0, 1}},
      {{2, 1, 0}, {1, 0, 1}, {0, 1, 0}, {0, 1, 0}},
  };
  Pc pc;
  for (int k = 0; k < 256; ++k) {
    pc.colours.SetRegister(k, kCases[k % std::size(kCases)].start);
  }
  std::vector<ColourRegisters> shown;
  ScriptedHost host;
  host.set_on_present([&](Pc& p) { shown.push_back(p.colours); });

  FadeOut(pc, host);

  ASSERT_EQ(shown.size(), 64u) << "every pass is shown";
  for (int k = 0; k < 256; ++k) {
    const auto& c = kCases[k % std::size(kCases)];
    EXPECT_EQ(shown[0].Register(k), c.after_one) << "register " << k;
    EXPECT_EQ(shown[1].Register(k), c.after_two) << "register " << k;
    EXPECT_EQ(pc.colours.Register(k), c.at_end) << "register " << k;
  }
}

TEST(FadeOutTest, EndsAtEachComponentModuloTwo) {
  Pc pc;
  for (int k = 0; k < 256; ++k) {
    // 7 and 13 are odd and 64 is even, so all three components share the parity of k: register 3
    // holds 3, 21, 39 and ends at 1, 1, 1.
    pc.colours.SetRegister(k, {static_cast<std::uint8_t>(k % 64),
                               static_cast<std::uint8_t>((k * 7) % 64),
                               static_cast<std::uint8_t>((k * 13) % 64)});
  }
  const ColourRegisters before = pc.colours;
  pc.frame_buffer.fill(0x42);
  // Port indexes left part-way through a register must not matter: every
  // register is selected before it is read and before it is written.
  pc.colours.WritePort(ColourRegisters::kReadIndexPort, 200);
  pc.colours.ReadPort(ColourRegisters::kDataPort);
  pc.colours.WritePort(ColourRegisters::kWriteIndexPort, 9);
  ScriptedHost host;

  FadeOut(pc, host);

  for (int k = 0; k < 256; ++k) {
    const Rgb6 b = before.Register(k);
    EXPECT_EQ(pc.colours.Register(k),
              (Rgb6{static_cast<std::uint8_t>(b.red % 2),
                    static_cast<std::uint8_t>(b.green % 2),
                    static_cast<std::uint8_t>(b.blue % 2)}))
        << "register " << k;
  }
  for (auto byte : pc.frame_buffer) ASSERT_EQ(byte, 0x42);
}

TEST(FadeOutTest, PassesAreSpacedOverAboutOneSecond) {
  Pc pc;
  ScriptedHost host;
  FadeOut(pc, host);
  EXPECT_EQ(host.presents(), 64);
  EXPECT_LE(host.elapsed(), milliseconds(1000));
  // 64 slots in one second are 15.625 ms each. Slots cut to whole milliseconds would add up to 960
  // ms and fail here.
  EXPECT_GT(host.elapsed(), milliseconds(999));
}

TEST(FadeOutTest, ASlowPassIsMadeUpByLaterOnes) {
  Pc pc;
  ScriptedHost host;
  // The first three passes take 20 ms each to show, longer than their slot.
  host.set_on_present([&](Pc&) {
    // Three passes of 20 ms take 60 ms against 46.875 ms of slots, so about 13 ms must be
    // regained.
    if (host.presents() <= 3) host.Advance(milliseconds(20));
  });
  FadeOut(pc, host);
  EXPECT_EQ(host.presents(), 64) << "every pass is handed to the host";
  // The later passes sleep less, and the fade ends on time.
  EXPECT_LE(host.elapsed(), milliseconds(1000));
  EXPECT_GT(host.elapsed(), milliseconds(999));
}

}  // namespace
}  // namespace ravinelo

#include "hosts/window/bell.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ravinelo {
namespace {

TEST(BellTest, QuarterSecondAtEightHundredHertzWithoutClicks) {
  for (const int rate : {48000, 44100, 22050}) {
    const auto samples = BellSamples(rate);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(rate / 4)) << rate;
    EXPECT_EQ(samples.front(), 0) << rate;
    EXPECT_EQ(samples.back(), 0) << rate;
    int sign_changes = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
      if ((samples[i - 1] < 0) != (samples[i] < 0)) ++sign_changes;
      // Softened edges: no jump from silence to full swing.
      if (i < 10) {
        EXPECT_LT(std::abs(samples[i] - samples[i - 1]), 3000) << rate;
      }
    }
    // 200 periods of 800 Hz: two changes of sign each.
    EXPECT_NEAR(sign_changes, 400, 2) << rate;
  }
}

TEST(BellTest, SilentWithoutAnAudioDevice) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Bell bell;
  EXPECT_EQ(bell.device(), 0u);
  bell.Ring();  // nothing to play it on: does nothing, does not fail
  unsetenv("SDL_AUDIODRIVER");
}

TEST(BellTest, OneToneAtATime) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  Bell bell;
  unsetenv("SDL_AUDIODRIVER");
  if (bell.device() == 0) GTEST_SKIP() << SDL_GetError();
  SDL_PauseAudioDevice(bell.device(), 1);
  for (int i = 0; i < 100; ++i) bell.Ring();
  // A hundred bells in a row queue no more than one tone.
  EXPECT_GT(SDL_GetQueuedAudioSize(bell.device()), 0u);
  EXPECT_LE(SDL_GetQueuedAudioSize(bell.device()), 48000u / 4 * 2);
}

}  // namespace
}  // namespace ravinelo

#include "hosts/window/bell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "hosts/display/bell_tone.h"

namespace ravinelo {
namespace {

// The tones in a run of samples: each a stretch of sound between stretches
// of at least 10 ms of silence, with its length and sign changes.
struct Tone {
  std::size_t length = 0;
  int sign_changes = 0;
};
std::vector<Tone> TonesIn(const std::vector<std::int16_t>& samples, int rate) {
  std::vector<Tone> tones;
  const std::size_t gap = static_cast<std::size_t>(rate / 100);
  std::size_t start = 0, last_sound = 0;
  bool in_tone = false;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) {
      if (in_tone && i - last_sound > gap) {
        in_tone = false;
        tones.back().length = last_sound + 1 - start;
      }
      continue;
    }
    if (!in_tone) {
      in_tone = true;
      start = i;
      tones.push_back({});
    } else if ((samples[i] < 0) != (samples[last_sound] < 0)) {
      ++tones.back().sign_changes;
    }
    last_sound = i;
  }
  if (in_tone) tones.back().length = last_sound + 1 - start;
  return tones;
}

TEST(BellTest, QuarterSecondAtEightHundredHertzWithoutClicks) {
  for (const int rate : {48000, 44100, 22050}) {
    const auto samples = BellSamples(rate);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(rate / 4)) << rate;
    EXPECT_EQ(samples.front(), 0) << rate;
    EXPECT_EQ(samples.back(), 0) << rate;
    for (std::size_t i = 1; i < 10; ++i) {
      // Softened edges: no jump from silence to full swing.
      EXPECT_LT(std::abs(samples[i] - samples[i - 1]), 3000) << rate;
    }
    const auto tones = TonesIn(samples, rate);
    ASSERT_EQ(tones.size(), 1u) << rate;
    // 200 periods of 800 Hz: two changes of sign each.
    EXPECT_NEAR(tones[0].sign_changes, 400, 2) << rate;
  }
}

// The bell on SDL's disk audio driver, which writes what the device's
// callback gives it to a file, in real time.
class PlayedBellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/bell-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = name;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unlink(path_.c_str());
  }

  // What the device played, once the bell is closed.
  std::vector<std::int16_t> Played() {
    std::ifstream file(path_, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

  std::string path_;
};

TEST_F(PlayedBellTest, OneTonePerRingWhileNoneIsPlaying) {
  {
    Bell bell;
    EXPECT_EQ(bell.device(), 0u);  // nothing opened before the first bell
    // A hundred bells in a row: one tone, not a hundred queued.
    for (int i = 0; i < 100; ++i) bell.Ring();
    ASSERT_NE(bell.device(), 0u) << SDL_GetError();
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    // After it ended, the next bell sounds again.
    bell.Ring();
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
  }
  const auto tones = TonesIn(Played(), 48000);
  ASSERT_EQ(tones.size(), 2u);
  for (const Tone& tone : tones) {
    // A quarter of a second (the first and last samples of the softened
    // edges are silent), 200 periods of 800 Hz.
    EXPECT_NEAR(static_cast<double>(tone.length), 12000, 3);
    EXPECT_NEAR(tone.sign_changes, 400, 2);
  }
}

TEST(BellTest, SilentWithoutAnAudioDevice) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Bell bell;
  bell.Ring();  // nothing to play it on: does nothing, does not fail
  EXPECT_EQ(bell.device(), 0u);
  bell.Ring();
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace ravinelo

#include "hosts/windows_window/bell_wave.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/display/bell_tone.h"

namespace ravinelo {
namespace {

// The little-endian number of `bytes` bytes at `at`.
std::uint32_t At(const std::string& wave, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint8_t>(wave.at(at + i));
  }
  return value;
}

// What PlaySound reads: a RIFF file of one fmt chunk of 16-bit mono PCM and
// one data chunk holding the tone, a quarter of a second of it.
TEST(BellWaveTest, TheToneAsAWaveFile) {
  const std::string wave = BellWave();
  ASSERT_GE(wave.size(), 44u);
  EXPECT_EQ(wave.substr(0, 4), "RIFF");
  EXPECT_EQ(At(wave, 4, 4), wave.size() - 8);
  EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(At(wave, 16, 4), 16u);  // the fmt chunk's size
  EXPECT_EQ(At(wave, 20, 2), 1u);   // PCM
  EXPECT_EQ(At(wave, 22, 2), 1u);   // mono
  EXPECT_EQ(At(wave, 24, 4), static_cast<std::uint32_t>(kBellRate));
  EXPECT_EQ(At(wave, 28, 4), static_cast<std::uint32_t>(kBellRate * 2));
  EXPECT_EQ(At(wave, 32, 2), 2u);   // bytes a sample
  EXPECT_EQ(At(wave, 34, 2), 16u);  // bits a sample
  EXPECT_EQ(wave.substr(36, 4), "data");
  const std::vector<std::int16_t> tone = BellSamples(kBellRate);
  ASSERT_EQ(tone.size(), static_cast<std::size_t>(kBellRate / 4));
  ASSERT_EQ(At(wave, 40, 4), tone.size() * 2);
  ASSERT_EQ(wave.size(), 44 + tone.size() * 2);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    ASSERT_EQ(static_cast<std::int16_t>(At(wave, 44 + 2 * i, 2)), tone[i]) << i;
  }
}

}  // namespace
}  // namespace ravinelo

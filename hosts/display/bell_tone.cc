#include "hosts/display/bell_tone.h"

#include <algorithm>

namespace ravinelo {
namespace {

constexpr int kFrequency = 800;
constexpr int kMilliseconds = 250;
constexpr int kAmplitude = 6000;  // of 32767: a tone, not a blare
constexpr int kRampMilliseconds = 5;

}  // namespace

std::vector<std::int16_t> BellSamples(int sample_rate) {
  const int count = sample_rate * kMilliseconds / 1000;
  const int ramp = std::max(sample_rate * kRampMilliseconds / 1000, 1);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The half period the sample falls in, counted exactly in whole numbers.
    const bool high =
        (static_cast<long long>(i) * 2 * kFrequency / sample_rate) % 2 == 0;
    const int envelope = std::min({i, count - 1 - i, ramp});
    samples[i] = static_cast<std::int16_t>((high ? kAmplitude : -kAmplitude) *
                                           envelope / ramp);
  }
  return samples;
}

}  // namespace ravinelo

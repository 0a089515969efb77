// The PC's bell as the desktop windows sound it: 800 Hz for a quarter of a
// second, as the PC's speaker sounded it.
#ifndef RAVINELO_HOSTS_DISPLAY_BELL_TONE_H_
#define RAVINELO_HOSTS_DISPLAY_BELL_TONE_H_

#include <cstdint>
#include <vector>

namespace ravinelo {

// One tone at `sample_rate`, mono, signed 16-bit: a square wave softened at
// both ends so that it does not click.
std::vector<std::int16_t> BellSamples(int sample_rate);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_DISPLAY_BELL_TONE_H_

// The PC's bell as the Windows window plays it (PlaySound, from memory): the
// desktop windows' tone (hosts/display/bell_tone.h) as a WAV file.
#ifndef RAVINELO_HOSTS_WINDOWS_WINDOW_BELL_WAVE_H_
#define RAVINELO_HOSTS_WINDOWS_WINDOW_BELL_WAVE_H_

#include <string>

namespace ravinelo {

// The tone's sample rate.
inline constexpr int kBellRate = 22050;

// The tone as a WAV file: mono, signed 16-bit PCM at kBellRate.
std::string BellWave();

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOWS_WINDOW_BELL_WAVE_H_

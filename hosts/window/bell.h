// The PC's bell as a short tone through SDL audio: 800 Hz for a quarter of a
// second, as the PC's speaker sounded it. Silent where no audio device can
// be opened.
#ifndef RAVINELO_HOSTS_WINDOW_BELL_H_
#define RAVINELO_HOSTS_WINDOW_BELL_H_

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace ravinelo {

// One tone at `sample_rate`, mono, signed 16-bit: a square wave softened at
// both ends so that it does not click.
std::vector<std::int16_t> BellSamples(int sample_rate);

class Bell {
 public:
  Bell();
  ~Bell();
  Bell(const Bell&) = delete;
  Bell& operator=(const Bell&) = delete;

  // Queues one tone. While a tone is still playing another is not queued,
  // so a held key cannot pile up sound.
  void Ring();

  // The audio device, 0 when there is none.
  SDL_AudioDeviceID device() const { return device_; }

 private:
  SDL_AudioDeviceID device_ = 0;
  std::vector<std::int16_t> tone_;
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOW_BELL_H_

// The PC's bell as a short tone through SDL audio: 800 Hz for a quarter of a
// second, as the PC's speaker sounded it. The audio device is opened at the
// first bell, with the audio system's own complaints kept off standard
// error; where none can be opened the bell stays silent.
#ifndef RAVINELO_HOSTS_WINDOW_BELL_H_
#define RAVINELO_HOSTS_WINDOW_BELL_H_

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace ravinelo {

class Bell {
 public:
  Bell() = default;
  ~Bell();
  Bell(const Bell&) = delete;
  Bell& operator=(const Bell&) = delete;

  // Starts one tone. While a tone is still playing another is not started,
  // so a held key cannot pile up sound.
  void Ring();

  // The audio device, 0 when there is none (or before the first bell).
  SDL_AudioDeviceID device() const { return device_; }

 private:
  void Open();
  // SDL's audio thread: the rest of the tone, then silence.
  static void Play(void* bell, Uint8* stream, int bytes);

  bool tried_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::vector<std::int16_t> tone_;
  std::size_t played_ = 0;  // samples of the tone played; all when silent
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOW_BELL_H_

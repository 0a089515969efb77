/*
 * Plays a short tone through SDL, opening the audio device at the first ring. Ring and the audio
 * callback share played_, the position in tone_; a position at the end means silence.
 */
#include "hosts/window/bell.h"

#include <algorithm>
#include <cstring>

#include "hosts/display/bell_tone.h"
#include "hosts/window/quiet_stderr.h"

namespace ravinelo {

void Bell::Open() {
  // Set before anything can fail, so a failed opening is not tried again at each ring.
  tried_ = true;
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = Play;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // SDL may have chosen another rate than 48000. The device starts paused, so the callback cannot
  // run before the tone is ready.
  tone_ = BellSamples(have.freq);
  played_ = tone_.size();
  SDL_PauseAudioDevice(device_, 0);
}

Bell::~Bell() {
  if (device_ == 0) return;
  QuietStderr quiet;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Bell::Ring() {
  if (!tried_) Open();
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  // A ring during the tone lets it finish instead of restarting it.
  if (played_ >= tone_.size()) played_ = 0;
  SDL_UnlockAudioDevice(device_);
}

void Bell::Play(void* bell, Uint8* stream, int bytes) {
  auto& self = *static_cast<Bell*>(bell);
  const std::size_t wanted = static_cast<std::size_t>(bytes) / 2;
  const std::size_t take = std::min(
      wanted, self.tone_.size() - std::min(self.played_, self.tone_.size()));
  std::memcpy(stream, self.tone_.data() + self.played_, take * 2);
  std::memset(stream + take * 2, 0, static_cast<std::size_t>(bytes) - take * 2);
  self.played_ += take;
}

}  // namespace ravinelo

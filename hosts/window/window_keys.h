// Turns SDL's key presses and text input into PC key events through the
// shared key table, so that the window's keys act as the terminal's do. Pure:
// no window is needed, so the mapping can be tested.
#ifndef RAVINELO_HOSTS_WINDOW_WINDOW_KEYS_H_
#define RAVINELO_HOSTS_WINDOW_WINDOW_KEYS_H_

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "pc/key_events.h"

namespace ravinelo {

struct WindowKey {
  enum class Kind {
    kKey,         // `key` goes into the keyboard queue
    kFullScreen,  // F11 or Alt+Enter: full screen on or off
    kText,        // the character comes as text input; nothing to do now
    kIgnored,     // Shift, Ctrl, Alt or a lock key alone
  };
  Kind kind = Kind::kIgnored;
  KeyEvent key;
  bool operator==(const WindowKey&) const = default;
};

// What a key press means. Character keys without Ctrl or Alt come as text
// input instead (in the keyboard layout's characters); Ctrl or the left Alt
// with a character key, and the keys without characters, come here. The
// right Alt (AltGr) is left to the layout. The keypad's keys act as the
// cursor keys while Num Lock is off. Ctrl+Break is Ctrl+Pause. A key
// without a PC event is the unlisted key. `layout_character` is the
// character the keyboard layout gives for the press without Ctrl, where
// known: with Ctrl, a key whose unshifted character has no control key
// (the '9' of Ctrl+AltGr+9) is taken as that character (']').
WindowKey TranslateKeyDown(
    const SDL_Keysym& keysym,
    std::optional<char32_t> layout_character = std::nullopt);

// The PC key events of a text input: each character its code-page-437 byte,
// the unlisted key for a character that code page lacks.
std::vector<KeyEvent> TranslateText(std::string_view utf8);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOW_WINDOW_KEYS_H_

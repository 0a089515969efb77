// What the X server's keyboard layout makes of a key press with Ctrl held,
// as if Ctrl were not: on a layout where ']' and '\' need AltGr (the
// Finnish one), Ctrl+AltGr+9 is Ctrl+], which SDL's key, the unshifted '9',
// does not tell.
#ifndef RAVINELO_HOSTS_WINDOW_X_KEYBOARD_H_
#define RAVINELO_HOSTS_WINDOW_X_KEYBOARD_H_

#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>

namespace ravinelo {

// The printable ASCII character of an X key press with Ctrl held, as the
// layout gives it without Ctrl and with every other modifier (Shift,
// AltGr); nullopt for any other message.
std::optional<char32_t> CharacterWithoutCtrl(const SDL_SysWMmsg& message);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOW_X_KEYBOARD_H_

// Turns the key presses of a Win32 window (WM_KEYDOWN and WM_SYSKEYDOWN with
// the WM_CHAR that TranslateMessage makes of them) into PC key events, by
// the console's key records (hosts/windows_console/console_keys.h), so that
// the window's keys act as the console's and the Linux window's do. Pure:
// the presses can be made up, so the mapping is tested without a window.
#ifndef RAVINELO_HOSTS_WINDOWS_WINDOW_WINDOW_KEYS_H_
#define RAVINELO_HOSTS_WINDOWS_WINDOW_WINDOW_KEYS_H_

#include <windows.h>

#include <optional>

#include "pc/key_events.h"

namespace ravinelo {

struct WindowKeyPress {
  enum class Kind {
    kKey,         // `key` goes into the keyboard queue
    kFullScreen,  // F11 or Alt+Enter: full screen on or off
    kNone,        // no key of its own: Shift, Ctrl, Alt alone, a dead key
  };
  Kind kind = Kind::kNone;
  KeyEvent key;
  bool operator==(const WindowKeyPress&) const = default;
};

// The modifier and lock state of a key press as the console reports it
// (LEFT_CTRL_PRESSED, RIGHT_ALT_PRESSED, SHIFT_PRESSED, ENHANCED_KEY, ...),
// from the keyboard state GetKeyboardState gives and the press's `lparam`.
// Windows reports AltGr as the left Ctrl with the right Alt.
DWORD ControlKeyState(const BYTE (&keyboard)[256], LPARAM lparam);

// What the press of virtual key `vk` means, with `character` the WM_CHAR
// that came of it (0 for none), `state` as ControlKeyState gives it and
// `unshifted` the character the layout gives the key alone, where known.
WindowKeyPress TranslateWindowKey(WORD vk, wchar_t character, DWORD state,
                                  std::optional<char32_t> unshifted);

// A character that came without a key press of its own (Alt and digits on
// the keypad, an input method): its PC key event, none for the second half
// of a surrogate pair.
std::optional<KeyEvent> TranslateWindowCharacter(wchar_t character);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOWS_WINDOW_WINDOW_KEYS_H_

// Turns the Windows console's key records into PC key events through the
// shared key table, so that the console's keys act as the terminal's and the
// window's do. Pure: the records can be made up, so the mapping is tested
// without a console.
#ifndef RAVINELO_HOSTS_WINDOWS_CONSOLE_CONSOLE_KEYS_H_
#define RAVINELO_HOSTS_WINDOWS_CONSOLE_CONSOLE_KEYS_H_

#include <windows.h>

#include <optional>
#include <string_view>
#include <vector>

#include "pc/key_events.h"

namespace ravinelo {

// The PC key event of one key record, or none for a record that is no key
// press of its own: a release, Shift, Ctrl, Alt or a lock key alone, the
// second half of a character outside the Basic Multilingual Plane. A press
// without a PC event is the unlisted key. Ctrl+C is a key (byte 3), as the
// console gives it with processed input off; Ctrl+Break (VK_CANCEL) is the
// break. AltGr (right Alt with left Ctrl, as Windows reports it) with a
// character is that character of the layout. With Ctrl or the left Alt, a
// character key is taken by its key: a letter or digit by its virtual key
// code, another key by `unshifted`, the character the layout gives the key
// alone (MapVirtualKeyW's MAPVK_VK_TO_CHAR), where known. A character made
// with Alt on the keypad comes with the release of Alt, and is taken there.
std::optional<KeyEvent> TranslateKeyRecord(
    const KEY_EVENT_RECORD& record,
    std::optional<char32_t> unshifted = std::nullopt);

// The keys of text that came as VT input (while the console's answers to
// its queries were read): each character as typed; CR, tab, DEL (and BS)
// and a lone ESC as Enter, Tab, Backspace and Esc; the other control bytes
// up to 0x1A as Ctrl and their letter (0x03 Ctrl+C); the rest, and escape
// sequences (keys the console sent as sequences), give nothing.
std::vector<KeyEvent> KeysOfText(std::string_view text);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOWS_CONSOLE_CONSOLE_KEYS_H_

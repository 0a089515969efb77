/*
 * Converts a window's key messages into the record a console would deliver, so that
 * TranslateKeyRecord decides the key for both hosts. ControlKeyState supplies the modifier flags
 * that TranslateWindowKey puts in that record; full-screen keys are picked out before it is built.
 */
#include "hosts/windows_window/window_keys.h"

#include "hosts/windows_console/console_keys.h"

namespace ravinelo {
namespace {

// The high bit of a key's state byte means held down; the low bit, read by Toggled, means a lock
// is on.
bool Down(const BYTE (&keyboard)[256], int vk) {
  return (keyboard[vk] & 0x80) != 0;
}

bool Toggled(const BYTE (&keyboard)[256], int vk) {
  return (keyboard[vk] & 0x01) != 0;
}

// Bit 24 of a key message's lParam: a key of the enhanced keyboard's own
// (the cursor block, the right Ctrl and Alt, the keypad's Enter).
constexpr LPARAM kExtendedKey = LPARAM{1} << 24;

}  // namespace

DWORD ControlKeyState(const BYTE (&keyboard)[256], LPARAM lparam) {
  DWORD state = 0;
  if (Down(keyboard, VK_LCONTROL)) state |= LEFT_CTRL_PRESSED;
  if (Down(keyboard, VK_RCONTROL)) state |= RIGHT_CTRL_PRESSED;
  if (Down(keyboard, VK_LMENU)) state |= LEFT_ALT_PRESSED;
  if (Down(keyboard, VK_RMENU)) state |= RIGHT_ALT_PRESSED;
  if (Down(keyboard, VK_SHIFT)) state |= SHIFT_PRESSED;
  if (Toggled(keyboard, VK_NUMLOCK)) state |= NUMLOCK_ON;
  if (Toggled(keyboard, VK_SCROLL)) state |= SCROLLLOCK_ON;
  if (Toggled(keyboard, VK_CAPITAL)) state |= CAPSLOCK_ON;
  if (lparam & kExtendedKey) state |= ENHANCED_KEY;
  return state;
}

WindowKeyPress TranslateWindowKey(WORD vk, wchar_t character, DWORD state,
                                  std::optional<char32_t> unshifted) {
  // Windows reports AltGr as right Alt together with left Ctrl. With those two held, Enter goes on
  // as a key even if left Alt is down too; F11 switches whatever the modifiers.
  const bool alt_gr =
      (state & RIGHT_ALT_PRESSED) != 0 && (state & LEFT_CTRL_PRESSED) != 0;
  const bool left_alt = (state & LEFT_ALT_PRESSED) != 0;
  if (vk == VK_F11 || (vk == VK_RETURN && left_alt && !alt_gr)) {
    return {WindowKeyPress::Kind::kFullScreen, {}};
  }
  KEY_EVENT_RECORD record{};
  record.bKeyDown = TRUE;
  record.wRepeatCount = 1;
  record.wVirtualKeyCode = vk;
  record.uChar.UnicodeChar = character;
  record.dwControlKeyState = state;
  if (const auto key = TranslateKeyRecord(record, unshifted)) {
    return {WindowKeyPress::Kind::kKey, *key};
  }
  return {};
}

// The character comes without a key press, so the key code and modifier state stay zero.
std::optional<KeyEvent> TranslateWindowCharacter(wchar_t character) {
  KEY_EVENT_RECORD record{};
  record.bKeyDown = TRUE;
  record.wRepeatCount = 1;
  record.uChar.UnicodeChar = character;
  return TranslateKeyRecord(record);
}

}  // namespace ravinelo

/*
 * Checks, row by row, how console input turns into PC key events. One test builds key records with
 * Press and Release and hands each to TranslateKeyRecord with an optional unshifted character; the
 * other hands whole strings to KeysOfText. A record may give an event, kUnlistedKey for a key with
 * no PC event, or nullopt for no key at all. The rows share no state, so one can be added or moved
 * without touching the rest.
 */
#include "hosts/windows_console/console_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ravinelo {
namespace {

// The record starts zeroed and wVirtualScanCode is never filled in, so the scan codes expected
// below cannot come from the record: Press('A', L'a') carries scan 0 and still has to give 0x1E.
KEY_EVENT_RECORD Press(WORD vk, wchar_t unit = 0, DWORD state = 0) {
  KEY_EVENT_RECORD record{};
  record.bKeyDown = TRUE;
  record.wRepeatCount = 1;
  record.wVirtualKeyCode = vk;
  record.uChar.UnicodeChar = unit;
  record.dwControlKeyState = state;
  return record;
}

// Differs from the matching Press in bKeyDown alone, with no modifier flags set. Releasing 'A'
// gives nothing, while releasing VK_MENU with a character gives that character.
KEY_EVENT_RECORD Release(WORD vk, wchar_t unit = 0) {
  KEY_EVENT_RECORD record = Press(vk, unit);
  record.bKeyDown = FALSE;
  return record;
}

// Wrapped in an optional so that rows can mix events with nullopt. The third member of KeyEvent
// keeps its default here, which is why the Ctrl+Break row spells its event out.
std::optional<KeyEvent> Event(std::uint8_t byte, std::uint8_t scan) {
  return KeyEvent{byte, scan};
}

// Windows reports AltGr as right Alt together with left Ctrl. Rows using it therefore carry a Ctrl
// flag but must still give the typed character: '2' with L'@' is '@' with scan 0, not a Ctrl
// combination.
constexpr DWORD kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;

TEST(ConsoleKeysTest, KeyRecordsBecomePcKeyEvents) {
  const struct {
    const char* what;
    KEY_EVENT_RECORD record;
    // Filled in only for Ctrl+], where U']' leads VK_OEM_6 to 0x1D with scan 0x1B; the Ctrl row
    // for the same key without it expects kUnlistedKey.
    std::optional<char32_t> unshifted;
    std::optional<KeyEvent> expected;
  } cases[] = {
      {"Enter", Press(VK_RETURN, L'\r'), {}, Event(0x0D, 0x1C)},
      {"Backspace", Press(VK_BACK, 8), {}, Event(0x08, 0x0E)},
      {"Tab", Press(VK_TAB, L'\t'), {}, Event(0x09, 0x0F)},
      {"Shift+Tab", Press(VK_TAB, L'\t', SHIFT_PRESSED), {}, Event(0, 0x0F)},
      {"Esc", Press(VK_ESCAPE, 0x1B), {}, Event(0x1B, 0x01)},
      {"F1", Press(VK_F1), {}, Event(0, 0x3B)},
      {"F10", Press(VK_F10), {}, Event(0, 0x44)},
      {"F12", Press(VK_F12), {}, Event(0, 0x86)},
      {"PgUp", Press(VK_PRIOR), {}, Event(0, 0x49)},
      {"Left", Press(VK_LEFT, 0, ENHANCED_KEY), {}, Event(0, 0x4B)},
      {"keypad 4 without Num Lock", Press(VK_LEFT), {}, Event(0, 0x4B)},
      {"Ctrl+Left", Press(VK_LEFT, 0, RIGHT_CTRL_PRESSED), {}, Event(0, 0x73)},
      {"Del", Press(VK_DELETE), {}, Event(0, 0x53)},
      // Characters as the layout gives them.
      {"a", Press('A', L'a'), {}, Event('a', 0x1E)},
      {"Shift+a", Press('A', L'A', SHIFT_PRESSED), {}, Event('A', 0x1E)},
      {"space", Press(VK_SPACE, L' '), {}, Event(' ', 0x39)},
      {"keypad 7 with Num Lock", Press(VK_NUMPAD7, L'7'), {}, Event('7', 0x08)},
      {"\u00e4", Press(VK_OEM_7, 0x00E4), {}, Event(0x84, 0)},
      {"\u00d6", Press(VK_OEM_3, 0x00D6, SHIFT_PRESSED), {}, Event(0x99, 0)},
      {"euro sign, not in code page 437",
       Press('E', 0x20AC, kAltGr),
       {},
       kUnlistedKey},
      {"@ by AltGr+2", Press('2', L'@', kAltGr), {}, Event('@', 0)},
      // With Ctrl or the left Alt, by the key.
      {"Ctrl+A", Press('A', 1, LEFT_CTRL_PRESSED), {}, Event(0x01, 0x1E)},
      {"Ctrl+Shift+A",
       Press('A', 1, LEFT_CTRL_PRESSED | SHIFT_PRESSED),
       {},
       Event(0x01, 0x1E)},
      {"Ctrl+Z", Press('Z', 0x1A, RIGHT_CTRL_PRESSED), {}, Event(0x1A, 0x2C)},
      {"Ctrl+] by the layout's unshifted character",
       Press(VK_OEM_6, 0x1D, LEFT_CTRL_PRESSED), U']', Event(0x1D, 0x1B)},
      {"Ctrl with a key of unknown character",
       Press(VK_OEM_6, 0, 8),
       {},
       kUnlistedKey},
      {"Alt+X", Press('X', L'x', LEFT_ALT_PRESSED), {}, Event(0, 0x2D)},
      {"Alt+1", Press('1', L'1', LEFT_ALT_PRESSED), {}, Event(0, 0x78)},
      // Ctrl+C is a key (processed input is off); Ctrl+Break the break.
      {"Ctrl+C", Press('C', 3, LEFT_CTRL_PRESSED), {}, Event(0x03, 0x2E)},
      {"Ctrl+Break",
       Press(VK_CANCEL, 0, LEFT_CTRL_PRESSED),
       {},
       KeyEvent{0, 0, true}},
      // No key of their own.
      {"Shift alone", Press(VK_SHIFT, 0, SHIFT_PRESSED), {}, std::nullopt},
      {"Ctrl alone", Press(VK_CONTROL, 0, LEFT_CTRL_PRESSED), {}, std::nullopt},
      {"Alt alone", Press(VK_MENU, 0, LEFT_ALT_PRESSED), {}, std::nullopt},
      {"Caps Lock", Press(VK_CAPITAL), {}, std::nullopt},
      {"a released", Release('A', L'a'), {}, std::nullopt},
      // A character typed by Alt and the keypad comes with Alt's release.
      {"Alt+1+3+2 on the keypad", Release(VK_MENU, 0x00E4), {}, Event(0x84, 0)},
      // Keys without a PC event are the unlisted key; so is a key the
      // console cannot name (as Home and End arrive from some terminals).
      {"Pause alone", Press(VK_PAUSE), {}, kUnlistedKey},
      {"key code 0", Press(0), {}, kUnlistedKey},
      // Outside the Basic Multilingual Plane: one unlisted key.
      {"first half of a surrogate pair", Press(0, 0xD83D), {}, kUnlistedKey},
      {"second half of a surrogate pair", Press(0, 0xDE00), {}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Comparing the optionals keeps nullopt and kUnlistedKey apart, so a surrogate pair counts
    // once: 0xD83D gives the unlisted key, 0xDE00 nothing. A failed row does not stop the later
    // ones.
    EXPECT_EQ(TranslateKeyRecord(c.record, c.unshifted), c.expected) << c.what;
  }
}

// Text that came as VT input while the answers were read.
TEST(ConsoleKeysTest, KeysOfVtTextAreItsCharactersAlone) {
  // Taken from NamedKeyEvent instead of written as numbers, so text and named keys must agree on
  // the same event.
  const KeyEvent enter = *NamedKeyEvent(NamedKey::kEnter, {});
  const KeyEvent esc = *NamedKeyEvent(NamedKey::kEsc, {});
  const struct {
    const char* what;
    // A hex escape takes in every hex digit after it, so a letter from a to f or a digit right
    // behind \x1b needs a split literal.
    std::string text;
    // In order of the text: "\x1b[Ax\x1bOP" loses both sequences and leaves only x, whereas in
    // "\x1bx\x1b" no sequence follows either Esc, so both stay.
    std::vector<KeyEvent> keys;
  } cases[] = {
      {"characters, ä among them",
       "a\u00e4",
       {KeyEvent{'a', 0x1E}, KeyEvent{0x84, 0}}},
      {"Enter, Tab, Backspace",
       "\r\t\x7f",
       {enter, *NamedKeyEvent(NamedKey::kTab, {}),
        *NamedKeyEvent(NamedKey::kBackspace, {})}},
      {"a key sent as a sequence is dropped",
       "\x1b[Ax\x1bOP",
       {KeyEvent{'x', 0x2D}}},
      {"a lone Esc, at the end too",
       "\x1bx\x1b",
       {esc, KeyEvent{'x', 0x2D}, esc}},
      {"a sequence cut off", "y\x1b[?6", {KeyEvent{'y', 0x15}}},
      {"Ctrl+C and Ctrl+A as their control bytes",
       "\x03\x01",
       {KeyEvent{0x03, 0x2E}, KeyEvent{0x01, 0x1E}}},
      {"another control byte and a broken form", "\x1c\xff", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeysOfText(c.text), c.keys) << c.what;
  }
}

}  // namespace
}  // namespace ravinelo

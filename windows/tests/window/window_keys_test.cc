/*
 * Table-driven tests of turning Win32 window keyboard input into console-style control key flags
 * and PC key events. One test builds a 256-byte keyboard array and checks the flags read from it.
 * The next passes such flags, with a virtual key and its character, to the translator and compares
 * the whole result: a key, a full-screen request or a default-constructed press. The last covers
 * characters that arrive with no key press. The tests share no state, and each table row is
 * labelled so a failure names its case.
 */
#include "hosts/windows_window/window_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

namespace ravinelo {
namespace {

using Kind = WindowKeyPress::Kind;

constexpr DWORD kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;

// Byte 0 with a scan code marks a key told by its scan alone, as F10 is (0, 0x44); scan 0 marks a
// character told by its byte alone, as 0x84 for ä.
WindowKeyPress Key(std::uint8_t byte, std::uint8_t scan) {
  return {Kind::kKey, KeyEvent{byte, scan}};
}

TEST(WindowKeysTest, KeyboardStateAsTheConsoleReportsIt) {
  const struct {
    const char* what;
    std::initializer_list<int> down;
    std::initializer_list<int> toggled;
    // Bit 24 of a key message's lParam is the extended-key flag, the only bit set in these rows.
    LPARAM lparam;
    DWORD expected;
  } cases[] = {
      {"nothing", {}, {}, 0, 0},
      // Windows gives AltGr as the left Ctrl with the right Alt.
      {"AltGr", {VK_CONTROL, VK_LCONTROL, VK_MENU, VK_RMENU}, {}, 0, kAltGr},
      {"left Alt", {VK_MENU, VK_LMENU}, {}, 0, LEFT_ALT_PRESSED},
      {"right Ctrl", {VK_CONTROL, VK_RCONTROL}, {}, 0, RIGHT_CTRL_PRESSED},
      {"Shift", {VK_SHIFT, VK_LSHIFT}, {}, 0, SHIFT_PRESSED},
      {"Num Lock and Caps Lock on, up",
       {},
       {VK_NUMLOCK, VK_CAPITAL},
       0,
       NUMLOCK_ON | CAPSLOCK_ON},
      {"an enhanced key", {}, {}, LPARAM{1} << 24, ENHANCED_KEY},
  };
  for (const auto& c : cases) {
    BYTE keyboard[256] = {};
    // In a Win32 keyboard state array the high bit means held down and the low bit means toggled
    // on, so a lock key can be on while up.
    for (int vk : c.down) keyboard[vk] |= 0x80;
    for (int vk : c.toggled) keyboard[vk] |= 0x01;
    EXPECT_EQ(ControlKeyState(keyboard, c.lparam), c.expected) << c.what;
  }
}

TEST(WindowKeysTest, PressesWithTheirCharactersBecomePcKeys) {
  const struct {
    const char* what;
    WORD vk;
    wchar_t character;
    DWORD state;
    // The key's character without modifiers. Ctrl+A arrives as character 1, and L'a' here goes
    // with the expected scan code 0x1E.
    std::optional<char32_t> unshifted;
    WindowKeyPress expected;
  } cases[] = {
      {"F11", VK_F11, 0, 0, {}, {Kind::kFullScreen, {}}},
      {"Shift+F11", VK_F11, 0, SHIFT_PRESSED, {}, {Kind::kFullScreen, {}}},
      {"Alt+Enter",
       VK_RETURN,
       L'\r',
       LEFT_ALT_PRESSED,
       {},
       {Kind::kFullScreen, {}}},
      {"Enter", VK_RETURN, L'\r', 0, {}, Key(0x0D, 0x1C)},
      // AltGr is Ctrl with the right Alt, not Alt: Ctrl+Enter, of no PC key.
      {"AltGr+Enter", VK_RETURN, L'\r', kAltGr, {}, {Kind::kKey, kUnlistedKey}},
      {"F10", VK_F10, 0, 0, {}, Key(0, 0x44)},
      {"Alt+F1", VK_F1, 0, LEFT_ALT_PRESSED, {}, Key(0, 0x68)},
      {"a", 'A', L'a', 0, L'a', Key('a', 0x1E)},
      {"ä of the Finnish layout", VK_OEM_7, 0x00E4, 0, 0x00E4, Key(0x84, 0)},
      {"Ctrl+A, whose character is 1", 'A', 1, LEFT_CTRL_PRESSED, L'a',
       Key(0x01, 0x1E)},
      {"Alt+X", 'X', L'x', LEFT_ALT_PRESSED, L'x', Key(0, 0x2D)},
      // AltGr's characters are the layout's.
      {"AltGr+2 on the Finnish layout", '2', L'@', kAltGr, L'2', Key('@', 0)},
      {"AltGr+E, the euro sign, not in code page 437",
       'E',
       0x20AC,
       kAltGr,
       L'e',
       {Kind::kKey, kUnlistedKey}},
      {"a key of no character",
       VK_OEM_102,
       0,
       0,
       {},
       {Kind::kKey, kUnlistedKey}},
      {"Shift alone", VK_SHIFT, 0, SHIFT_PRESSED, {}, {}},
      {"AltGr alone", VK_MENU, 0, kAltGr, {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateWindowKey(c.vk, c.character, c.state, c.unshifted),
              c.expected)
        << c.what;
  }
}

TEST(WindowKeysTest, CharactersWithoutAPressOfTheirOwn) {
  EXPECT_EQ(TranslateWindowCharacter(0x00F6), (KeyEvent{0x94, 0}));  // ö
  EXPECT_EQ(TranslateWindowCharacter(L'A'), (KeyEvent{'A', 0x1E}));
  // Outside the plane of code page 437's characters: one unlisted key for
  // the pair.
  EXPECT_EQ(TranslateWindowCharacter(0xD83D), kUnlistedKey);
  // 0xDE00 is the low half of the surrogate pair begun by 0xD83D, so it must yield nothing or one
  // character would count as two keys.
  EXPECT_EQ(TranslateWindowCharacter(0xDE00), std::nullopt);
}

}  // namespace
}  // namespace ravinelo

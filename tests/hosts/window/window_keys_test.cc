#include "hosts/window/window_keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace ravinelo {
namespace {

using Kind = WindowKey::Kind;

SDL_Keysym Press(SDL_Keycode sym, Uint16 mod = KMOD_NONE,
                 SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Keysym keysym{};
  keysym.sym = sym;
  keysym.mod = mod;
  keysym.scancode = scancode;
  return keysym;
}

WindowKey Only(Kind kind) { return {kind, {}}; }

WindowKey Event(std::uint8_t byte, std::uint8_t scan) {
  return {Kind::kKey, KeyEvent{byte, scan}};
}

TEST(WindowKeysTest, KeyPressesBecomePcKeyEvents) {
  const struct {
    const char* what;
    SDL_Keysym keysym;
    WindowKey expected;
  } cases[] = {
      {"Enter", Press(SDLK_RETURN), Event(0x0D, 0x1C)},
      {"keypad Enter", Press(SDLK_KP_ENTER), Event(0x0D, 0x1C)},
      {"Backspace", Press(SDLK_BACKSPACE), Event(0x08, 0x0E)},
      {"Tab", Press(SDLK_TAB), Event(0x09, 0x0F)},
      {"Shift+Tab", Press(SDLK_TAB, KMOD_LSHIFT), Event(0, 0x0F)},
      {"Esc", Press(SDLK_ESCAPE), Event(0x1B, 0x01)},
      {"F1", Press(SDLK_F1), Event(0, 0x3B)},
      {"F10", Press(SDLK_F10), Event(0, 0x44)},
      {"F12", Press(SDLK_F12), Event(0, 0x86)},
      {"Left", Press(SDLK_LEFT), Event(0, 0x4B)},
      {"Shift+Left acts as Left", Press(SDLK_LEFT, KMOD_RSHIFT),
       Event(0, 0x4B)},
      {"Ctrl+Left", Press(SDLK_LEFT, KMOD_LCTRL), Event(0, 0x73)},
      {"Ctrl+End", Press(SDLK_END, KMOD_RCTRL), Event(0, 0x75)},
      {"Ins", Press(SDLK_INSERT), Event(0, 0x52)},
      {"Del", Press(SDLK_DELETE), Event(0, 0x53)},
      // The keypad: cursor keys without Num Lock, text with it.
      {"keypad 4 without Num Lock", Press(SDLK_KP_4), Event(0, 0x4B)},
      {"keypad point without Num Lock", Press(SDLK_KP_PERIOD), Event(0, 0x53)},
      {"keypad 4 with Num Lock", Press(SDLK_KP_4, KMOD_NUM), Only(Kind::kText)},
      // Characters come as text input; with Ctrl or the left Alt here.
      {"a", Press(SDLK_a), Only(Kind::kText)},
      {"Shift+a", Press(SDLK_a, KMOD_LSHIFT), Only(Kind::kText)},
      {"space", Press(SDLK_SPACE), Only(Kind::kText)},
      {"a with AltGr", Press(SDLK_a, KMOD_RALT), Only(Kind::kText)},
      {"Ctrl+A", Press(SDLK_a, KMOD_LCTRL), Event(0x01, 0x1E)},
      {"Ctrl+Shift+A", Press(SDLK_a, KMOD_LCTRL | KMOD_LSHIFT),
       Event(0x01, 0x1E)},
      {"Ctrl+Z", Press(SDLK_z, KMOD_RCTRL), Event(0x1A, 0x2C)},
      {"Ctrl+]", Press(SDLK_RIGHTBRACKET, KMOD_LCTRL), Event(0x1D, 0x1B)},
      {"Alt+X", Press(SDLK_x, KMOD_LALT), Event(0, 0x2D)},
      {"Alt+1", Press(SDLK_1, KMOD_LALT), Event(0, 0x78)},
      // Ctrl+C is its control byte, which a reply takes as the break;
      // Ctrl+Break is an event of its own.
      {"Ctrl+C", Press(SDLK_c, KMOD_LCTRL), Event(0x03, 0x2E)},
      {"Ctrl+Pause",
       Press(SDLK_PAUSE, KMOD_LCTRL, SDL_SCANCODE_PAUSE),
       {Kind::kKey, KeyEvent{0, 0, true}}},
      {"Ctrl+Break keysym",
       Press(SDLK_UNKNOWN, KMOD_RCTRL, SDL_SCANCODE_PAUSE),
       {Kind::kKey, KeyEvent{0, 0, true}}},
      {"Pause alone", Press(SDLK_PAUSE, KMOD_NONE, SDL_SCANCODE_PAUSE),
       Only(Kind::kIgnored)},
      // The window's own keys.
      {"F11", Press(SDLK_F11), Only(Kind::kFullScreen)},
      {"Alt+Enter", Press(SDLK_RETURN, KMOD_LALT), Only(Kind::kFullScreen)},
      // Modifiers alone are no key; other keys without a PC event are the
      // unlisted key.
      {"Shift alone", Press(SDLK_LSHIFT, KMOD_LSHIFT), Only(Kind::kIgnored)},
      {"Caps Lock", Press(SDLK_CAPSLOCK), Only(Kind::kIgnored)},
      {"Print Screen", Press(SDLK_PRINTSCREEN), Event(0, 0)},
      {"Ctrl+Enter", Press(SDLK_RETURN, KMOD_LCTRL), Event(0, 0)},
      {"Ctrl+1", Press(SDLK_1, KMOD_LCTRL), Event(0, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateKeyDown(c.keysym), c.expected) << c.what;
  }
}

// With Ctrl, the character the layout gives without Ctrl, where the key's
// unshifted character has no control key: on the Finnish layout ']' is
// AltGr+9 and '\' AltGr with the key of '+'.
TEST(WindowKeysTest, CtrlWithTheLayoutsCharacterWhereTheKeyHasNone) {
  const struct {
    const char* what;
    SDL_Keysym keysym;
    std::optional<char32_t> layout_character;
    WindowKey expected;
  } cases[] = {
      {"Ctrl+AltGr+9 on the Finnish layout",
       Press(SDLK_9, KMOD_LCTRL | KMOD_RALT), U']', Event(0x1D, 0x1B)},
      {"Ctrl+AltGr++ on the Finnish layout",
       Press(SDLK_PLUS, KMOD_LCTRL | KMOD_RALT), U'\\', Event(0x1C, 0x2B)},
      {"the same key where the layout is not known",
       Press(SDLK_9, KMOD_LCTRL | KMOD_RALT), std::nullopt, Event(0, 0)},
      // A key with a control key of its own keeps it.
      {"Ctrl+A", Press(SDLK_a, KMOD_LCTRL), U'a', Event(0x01, 0x1E)},
      {"Ctrl+2 is Ctrl+@", Press(SDLK_2, KMOD_LCTRL), U'2', Event(0, 0x03)},
      // Alt rules over Ctrl, as in the BIOS: no key.
      {"Ctrl+Alt+9", Press(SDLK_9, KMOD_LCTRL | KMOD_LALT), U']', Event(0, 0)},
      {"Ctrl+AltGr+E (the euro sign: not a control key)",
       Press(SDLK_e, KMOD_LCTRL | KMOD_RALT), std::nullopt, Event(0x05, 0x12)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateKeyDown(c.keysym, c.layout_character), c.expected)
        << c.what;
  }
}

TEST(WindowKeysTest, TextBecomesCodePage437Bytes) {
  const struct {
    const char* utf8;
    std::vector<KeyEvent> expected;
  } cases[] = {
      {"a", {KeyEvent{'a', 0x1E}}},
      {"7 ", {KeyEvent{'7', 0x08}, KeyEvent{' ', 0x39}}},
      {"ä", {KeyEvent{0x84, 0}}},
      {"Ö", {KeyEvent{0x99, 0}}},
      // Not in code page 437, malformed, cut short: the unlisted key.
      {"€", {kUnlistedKey}},
      {"\xE4x", {kUnlistedKey, KeyEvent{'x', 0x2D}}},
      {"\xE2\x82", {kUnlistedKey}},
      {"😀", {kUnlistedKey}},
      // Overlong forms of 'I' and of ä, a surrogate, past U+10FFFF: never
      // the character they seem to encode.
      {"\xC1\x89", {kUnlistedKey}},
      {"\xE0\x81\x89x", {kUnlistedKey, KeyEvent{'x', 0x2D}}},
      {"\xF0\x80\x83\xA4", {kUnlistedKey}},
      {"\xED\xA0\x80", {kUnlistedKey}},
      {"\xF4\x90\x80\x80", {kUnlistedKey}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateText(c.utf8), c.expected) << c.utf8;
  }
}

}  // namespace
}  // namespace ravinelo

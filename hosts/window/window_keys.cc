/*
 * Sorts a key press into a PC key event, a full-screen switch, text still to come or nothing, and
 * turns text that has arrived into key events. TranslateKeyDown goes from the special keys to the
 * ordinary ones and the first test that fits decides, so the order of the tests is part of the
 * mapping. A press answered with kText gives no key itself; TranslateText makes the key from the
 * character. No state is kept between calls.
 */
#include "hosts/window/window_keys.h"

#include "pc/utf8.h"

namespace ravinelo {
namespace {

// A key press without a PC event is still a key press: the unlisted key.
WindowKey Key(std::optional<KeyEvent> key) {
  return {WindowKey::Kind::kKey, key.value_or(kUnlistedKey)};
}

// Shift, Ctrl, Alt and the lock keys alone give the PC no key.
bool IsModifier(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// The keypad's digits and point come last, after the Num Lock test, since they alone change
// meaning with it; keypad Enter is Enter either way.
std::optional<NamedKey> Named(SDL_Keycode sym, bool num_lock) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return NamedKey::kEnter;
    case SDLK_BACKSPACE:
      return NamedKey::kBackspace;
    case SDLK_TAB:
      return NamedKey::kTab;
    case SDLK_ESCAPE:
      return NamedKey::kEsc;
    case SDLK_HOME:
      return NamedKey::kHome;
    case SDLK_UP:
      return NamedKey::kUp;
    case SDLK_PAGEUP:
      return NamedKey::kPgUp;
    case SDLK_LEFT:
      return NamedKey::kLeft;
    case SDLK_RIGHT:
      return NamedKey::kRight;
    case SDLK_END:
      return NamedKey::kEnd;
    case SDLK_DOWN:
      return NamedKey::kDown;
    case SDLK_PAGEDOWN:
      return NamedKey::kPgDn;
    case SDLK_INSERT:
      return NamedKey::kIns;
    case SDLK_DELETE:
      return NamedKey::kDel;
    default:
      break;
  }
  // Keeps the distance from F1, so F3 becomes kF1 + 2; NamedKey must list its function keys
  // consecutively and in the same order.
  if (sym >= SDLK_F1 && sym <= SDLK_F12) {
    return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) +
                                 (sym - SDLK_F1));
  }
  if (num_lock) return std::nullopt;  // digits and the point, as text
  switch (sym) {
    case SDLK_KP_7:
      return NamedKey::kHome;
    case SDLK_KP_8:
      return NamedKey::kUp;
    case SDLK_KP_9:
      return NamedKey::kPgUp;
    case SDLK_KP_4:
      return NamedKey::kLeft;
    case SDLK_KP_6:
      return NamedKey::kRight;
    case SDLK_KP_1:
      return NamedKey::kEnd;
    case SDLK_KP_2:
      return NamedKey::kDown;
    case SDLK_KP_3:
      return NamedKey::kPgDn;
    case SDLK_KP_0:
      return NamedKey::kIns;
    case SDLK_KP_PERIOD:
      return NamedKey::kDel;
    default:
      return std::nullopt;
  }
}

}  // namespace

WindowKey TranslateKeyDown(const SDL_Keysym& keysym,
                           std::optional<char32_t> layout_character) {
  const KeyModifiers modifiers{.shift = (keysym.mod & KMOD_SHIFT) != 0,
                               .ctrl = (keysym.mod & KMOD_CTRL) != 0,
                               .alt = (keysym.mod & KMOD_LALT) != 0};
  const SDL_Keycode sym = keysym.sym;
  // Tested before Named, which would otherwise take Alt+Enter as an ordinary Enter key.
  if (sym == SDLK_F11 ||
      (modifiers.alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
    return {WindowKey::Kind::kFullScreen, {}};
  }
  if (keysym.scancode == SDL_SCANCODE_PAUSE || sym == SDLK_PAUSE) {
    if (modifiers.ctrl) return Key(KeyEvent{0, 0, true});
    return {};
  }
  if (auto named = Named(sym, (keysym.mod & KMOD_NUM) != 0)) {
    return Key(NamedKeyEvent(*named, modifiers));
  }
  if (IsModifier(sym) || sym == SDLK_UNKNOWN) return {};
  // SDL sets SDLK_SCANCODE_MASK in keycodes that have no character. Delete is 127 and passes the
  // first two tests, so it is ruled out by name.
  const bool character =
      (sym & SDLK_SCANCODE_MASK) == 0 && sym >= ' ' && sym != SDLK_DELETE;
  // Keypad Enter, and the digits while Num Lock is off, also lie in this range, but Named has
  // already taken them.
  const bool keypad_character = sym >= SDLK_KP_DIVIDE && sym <= SDLK_KP_PERIOD;
  if ((character || keypad_character) && !modifiers.ctrl && !modifiers.alt) {
    return {WindowKey::Kind::kText, {}};
  }
  // A keypad character held with Ctrl or Alt ends here, as its keycode carries the scancode bit.
  if (!character) return Key(std::nullopt);
  const auto event = CharacterKeyEvent(static_cast<char32_t>(sym), modifiers);
  // The keycode's own event wins; the layout's character is tried only when there is none.
  if (!event && modifiers.ctrl && !modifiers.alt && layout_character) {
    // Shift and AltGr are in the layout's character already.
    return Key(CharacterKeyEvent(*layout_character, {.ctrl = true}));
  }
  return Key(event);
}

std::vector<KeyEvent> TranslateText(std::string_view utf8) {
  std::vector<KeyEvent> keys;
  std::size_t i = 0;
  // NextUtf8 moves `i` past what it read; nothing else in the loop advances it.
  while (i < utf8.size()) {
    // A malformed form (an overlong one, a surrogate, past U+10FFFF) must
    // not pass for the character it seems to encode: it is one unlisted
    // key.
    const std::optional<char32_t> code_point = NextUtf8(utf8, i);
    keys.push_back(
        code_point ? CharacterKeyEvent(*code_point, {}).value_or(kUnlistedKey)
                   : kUnlistedKey);
  }
  return keys;
}

}  // namespace ravinelo

// The window's key and text translation, chosen by the first byte:
// - TranslateText on any bytes: each well-formed UTF-8 character gives one
//   key, its code-page-437 character or the unlisted key; whatever is
//   malformed (a stray byte, a cut-short, overlong or surrogate sequence)
//   gives only unlisted keys, never a character;
// - TranslateKeyDown on any key, scan code and modifiers: only a key event
//   carries a key; without Ctrl and Alt no key event carries a printable
//   character (those come as text, and would be typed twice); the break only
//   with Ctrl; the layout's character of the key changes something only
//   with Ctrl; and the modifiers that do not count (Caps Lock, the right Alt,
//   the Windows keys, Scroll Lock; Num Lock away from the keypad; which of
//   the two Shift or Ctrl keys) change nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/window/window_keys.h"
#include "pc/key_events.h"

namespace {

using ravinelo::KeyEvent;
using ravinelo::WindowKey;

void Check(bool condition) {
  if (!condition) std::abort();
}

// Decodes the well-formed UTF-8 character at the front of `text` and takes
// it off; nothing (0xFFFFFFFF) and one byte off where none starts there.
char32_t StrictNext(std::string_view& text) {
  constexpr char32_t kNone = 0xFFFFFFFF;
  const auto at = [&text](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned char lead = at(0);
  if (lead < 0x80) {
    text.remove_prefix(1);
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  }
  bool ok = length != 0 && text.size() >= length;
  for (std::size_t i = 1; ok && i < length; ++i) {
    ok = (at(i) & 0xC0) == 0x80;
    cp = (cp << 6) | (at(i) & 0x3F);
  }
  const char32_t smallest = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
  ok =
      ok && cp >= smallest && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
  if (!ok) {
    text.remove_prefix(1);
    return kNone;
  }
  text.remove_prefix(length);
  return cp;
}

void CheckText(std::string_view text) {
  const std::vector<KeyEvent> keys = ravinelo::TranslateText(text);
  // The character keys the text must give, in order, and whether it is
  // well-formed throughout.
  std::vector<KeyEvent> characters;
  std::size_t count = 0;
  bool well_formed = true;
  for (std::string_view rest = text; !rest.empty();) {
    const char32_t cp = StrictNext(rest);
    if (cp == 0xFFFFFFFF) {
      well_formed = false;
      continue;
    }
    ++count;
    const auto key = ravinelo::CharacterKeyEvent(cp, {});
    if (key) characters.push_back(*key);
  }
  std::vector<KeyEvent> given;
  for (const KeyEvent& key : keys) {
    if (!(key == ravinelo::kUnlistedKey)) given.push_back(key);
  }
  Check(given == characters);
  Check(keys.size() <= text.size());
  if (well_formed) Check(keys.size() == count);
}

SDL_Keysym Keysym(SDL_Keycode sym, Uint16 mod, SDL_Scancode scancode) {
  SDL_Keysym keysym{};
  keysym.sym = sym;
  keysym.mod = mod;
  keysym.scancode = scancode;
  return keysym;
}

bool IsKeypad(SDL_Keycode sym) {
  return sym >= SDLK_KP_DIVIDE && sym <= SDLK_KP_PERIOD;
}

void CheckKeyDown(FuzzedDataProvider& input) {
  SDL_Keycode sym = 0;
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:  // a character key
      sym = input.ConsumeIntegralInRange<SDL_Keycode>(0, 0x17F);
      break;
    case 1:  // a key without a character
      sym = SDLK_SCANCODE_MASK |
            input.ConsumeIntegralInRange<SDL_Keycode>(0, SDL_NUM_SCANCODES);
      break;
    default:
      sym = input.ConsumeIntegral<SDL_Keycode>();
      break;
  }
  const auto scancode = static_cast<SDL_Scancode>(
      input.ConsumeIntegralInRange<int>(0, SDL_NUM_SCANCODES - 1));
  const auto mod = input.ConsumeIntegral<Uint16>();
  std::optional<char32_t> layout_character;
  if (input.ConsumeBool()) {
    layout_character = input.ConsumeIntegralInRange<char32_t>(0, 0x17F);
  }
  const WindowKey key =
      ravinelo::TranslateKeyDown(Keysym(sym, mod, scancode), layout_character);

  if (key.kind != WindowKey::Kind::kKey) Check(key.key == KeyEvent{});
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_LALT) != 0;
  if (key.kind == WindowKey::Kind::kKey && !ctrl && !alt) {
    Check(key.key.byte < 0x20 || key.key.byte == 0x7F);
  }
  if (key.key.is_break) Check(ctrl && key.key.byte == 0 && key.key.scan == 0);
  // The layout's character counts only with Ctrl.
  if (!ctrl) {
    Check(ravinelo::TranslateKeyDown(Keysym(sym, mod, scancode)) == key);
  }

  // Modifiers that do not count, each on or off, change nothing.
  Uint16 ignored = KMOD_CAPS | KMOD_RALT | KMOD_GUI | KMOD_SCROLL | KMOD_MODE;
  if (!IsKeypad(sym)) ignored |= KMOD_NUM;
  Uint16 other = mod ^ (input.ConsumeIntegral<Uint16>() & ignored);
  // Either Shift key, either Ctrl key.
  if (other & KMOD_SHIFT) {
    other =
        static_cast<Uint16>((other & ~KMOD_SHIFT) |
                            (input.ConsumeBool() ? KMOD_LSHIFT : KMOD_RSHIFT));
  }
  if (other & KMOD_CTRL) {
    other = static_cast<Uint16>(
        (other & ~KMOD_CTRL) | (input.ConsumeBool() ? KMOD_LCTRL : KMOD_RCTRL));
  }
  Check(ravinelo::TranslateKeyDown(Keysym(sym, other, scancode),
                                   layout_character) == key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    // A text input event carries a few characters; longer ones find nothing
    // new and would slow every run down.
    CheckText(std::string_view(reinterpret_cast<const char*>(data + 1),
                               std::min<std::size_t>(size - 1, 64)));
  } else {
    FuzzedDataProvider input(data + 1, size - 1);
    CheckKeyDown(input);
  }
  return 0;
}

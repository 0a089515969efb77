/*
 * Translates a batch of terminal input, in order, into PC key results. DecodeInputs sends a key
 * code to DecodeKeyCode and a character to DecodeCharacter, which passes control characters on to
 * DecodeControl; an Esc first tries to pair with the input after it through DecodeAlt. Key events
 * come from NamedKeyEvent and CharacterKeyEvent, and Decoded wraps their optional result. Nothing
 * is kept between calls, so an Esc and its letter must arrive in the same batch to count as Alt.
 */
#include "platform/terminal/key_decoder.h"

#include <curses.h>

#include <optional>

namespace ravinelo {
namespace {

constexpr char32_t kEscape = 0x1B;

// A key without an event becomes kIgnored here; DecodeCharacter tests for that case itself,
// because a plain character must ring the bell instead.
DecodedInput Decoded(std::optional<KeyEvent> key) {
  if (!key) return {DecodedInput::Kind::kIgnored, {}};
  return {DecodedInput::Kind::kKey, *key};
}

DecodedInput Named(NamedKey key, KeyModifiers modifiers = {}) {
  return Decoded(NamedKeyEvent(key, modifiers));
}

// A control character: the key that sends it, mostly Ctrl with a letter.
DecodedInput DecodeControl(char32_t c) {
  switch (c) {
    // Terminals differ in which of these two bytes the Backspace key sends.
    case 0x08:
    case 0x7F:
      return Named(NamedKey::kBackspace);
    case 0x09:
      return Named(NamedKey::kTab);
    case 0x0D:
      return Named(NamedKey::kEnter);
    case kEscape:
      return Named(NamedKey::kEsc);
    case 0x00:
      return Decoded(CharacterKeyEvent('@', {.ctrl = true}));
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x1F:  // Ctrl with \ ] ^ _
      // Adding 0x40 gives the character on the key: 0x1C becomes 0x5C, the backslash.
      return Decoded(CharacterKeyEvent(c + 0x40, {.ctrl = true}));
    default:  // Ctrl+A .. Ctrl+Z, Ctrl+J (LF) included
      // Adding 0x60 gives the lower-case letter: 0x01 becomes 0x61, 'a', and LF, 0x0A, becomes
      // 'j'.
      return Decoded(CharacterKeyEvent(c + 0x60, {.ctrl = true}));
  }
}

DecodedInput DecodeCharacter(char32_t c) {
  if (c < 0x20 || c == 0x7F) return DecodeControl(c);
  const auto key = CharacterKeyEvent(c, {});
  if (!key) return {DecodedInput::Kind::kBell, {}};
  return Decoded(key);
}

DecodedInput DecodeKeyCode(int code, const ExtendedKeyCodes& extended) {
  constexpr KeyModifiers kShift{.shift = true};
  constexpr KeyModifiers kCtrl{.ctrl = true};
  // Counts on from kF1, so kF1 to kF12 must stay consecutive in NamedKey. KEY_F(15) gives n = 2,
  // which is kF3, with Shift.
  const auto function_key = [](int n) {
    return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + n);
  };
  // Terminals report Shift+F1 .. Shift+F12 as F13 .. F24.
  if (code >= KEY_F(1) && code <= KEY_F(12)) {
    return Named(function_key(code - KEY_F(1)));
  }
  if (code >= KEY_F(13) && code <= KEY_F(24)) {
    return Named(function_key(code - KEY_F(13)), kShift);
  }
  switch (code) {
    case KEY_ENTER:
      return Named(NamedKey::kEnter);
    case KEY_BACKSPACE:
      return Named(NamedKey::kBackspace);
    case KEY_BTAB:
      return Named(NamedKey::kTab, kShift);
    case KEY_HOME:
    case KEY_A1:
      return Named(NamedKey::kHome);
    case KEY_UP:
      return Named(NamedKey::kUp);
    case KEY_PPAGE:
    case KEY_A3:
      return Named(NamedKey::kPgUp);
    case KEY_LEFT:
      return Named(NamedKey::kLeft);
    case KEY_RIGHT:
      return Named(NamedKey::kRight);
    case KEY_END:
    case KEY_C1:
      return Named(NamedKey::kEnd);
    case KEY_DOWN:
      return Named(NamedKey::kDown);
    case KEY_NPAGE:
    case KEY_C3:
      return Named(NamedKey::kPgDn);
    case KEY_IC:
      return Named(NamedKey::kIns);
    case KEY_DC:
      return Named(NamedKey::kDel);
    case KEY_RESIZE:
      return {DecodedInput::Kind::kResize, {}};
    default:
      break;
  }
  // These codes are known only at run time, so they cannot be case labels above.
  const std::pair<int, NamedKey> with_ctrl[] = {
      {extended.ctrl_left, NamedKey::kLeft},
      {extended.ctrl_right, NamedKey::kRight},
      {extended.ctrl_end, NamedKey::kEnd},
      {extended.ctrl_pgdn, NamedKey::kPgDn},
      {extended.ctrl_home, NamedKey::kHome},
      {extended.ctrl_pgup, NamedKey::kPgUp}};
  for (const auto& [key_code, key] : with_ctrl) {
    if (key_code != 0 && code == key_code) return Named(key, kCtrl);
  }
  return {DecodedInput::Kind::kIgnored, {}};
}

// Alt with the letter or digit `c`, sent by the terminal as Esc, c.
std::optional<DecodedInput> DecodeAlt(const TerminalInput& input) {
  if (input.is_key_code) return std::nullopt;
  const auto key = CharacterKeyEvent(input.value, {.alt = true});
  if (!key) return std::nullopt;
  return Decoded(key);
}

}  // namespace

std::vector<DecodedInput> DecodeInputs(std::span<const TerminalInput> inputs,
                                       const ExtendedKeyCodes& extended) {
  std::vector<DecodedInput> result;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const TerminalInput& input = inputs[i];
    if (input.is_key_code) {
      result.push_back(DecodeKeyCode(static_cast<int>(input.value), extended));
      continue;
    }
    if (input.value == kEscape && i + 1 < inputs.size()) {
      // When the next input is a key code or has no Alt event, Esc stands alone and that input is
      // decoded in its own turn.
      if (auto alt = DecodeAlt(inputs[i + 1])) {
        result.push_back(*alt);
        ++i;
        continue;
      }
    }
    result.push_back(DecodeCharacter(input.value));
  }
  return result;
}

}  // namespace ravinelo

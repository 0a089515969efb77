/*
 * Builds PC key events for a host that reports keys together with their modifiers, so no escape
 * sequences need to be pieced together. Named keys and characters enter through separate
 * functions, and in both the modifiers are settled before the plain key: Alt first, then Ctrl. An
 * empty result means the combination has no PC event here. No state is kept between calls.
 */
#include "platform/pc/key_events.h"

#include "platform/pc/cp437.h"

namespace ravinelo {
namespace {

// PC scan codes of the letter keys A to Z.
constexpr std::uint8_t kLetterScans[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

std::optional<int> LetterIndex(char32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A');
  return std::nullopt;
}

// Index of a digit key from the left: 1 is 0, ..., 9 is 8, 0 is 9.
std::optional<int> DigitIndex(char32_t c) {
  if (c < '0' || c > '9') return std::nullopt;
  return c == '0' ? 9 : static_cast<int>(c - '1');
}

KeyEvent Special(std::uint8_t scan) { return {0, scan}; }

std::optional<KeyEvent> ControlKeyEvent(char32_t c) {
  if (auto letter = LetterIndex(c)) {
    // Ctrl+C is taken out before the general rule, which would make it byte 3; its event has only
    // the third member set.
    if (*letter == 'c' - 'a') return KeyEvent{0, 0, true};
    // Ctrl+A has index 0 and gives byte 1 with scan code 0x1E. Ctrl+H gives byte 8 like Backspace,
    // but with the scan code of the H key, 0x23.
    return KeyEvent{static_cast<std::uint8_t>(*letter + 1),
                    kLetterScans[*letter]};
  }
  switch (c) {
    // A host may report the key's plain or its shifted character, so both labels lead to the same
    // event.
    case '2':
    case '@':
      return Special(0x03);  // a key without character code
    case '\\':
      return KeyEvent{0x1C, 0x2B};
    case ']':
      return KeyEvent{0x1D, 0x1B};
    case '6':
    case '^':
      return KeyEvent{0x1E, 0x07};
    case '-':
    case '_':
      return KeyEvent{0x1F, 0x0C};
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<KeyEvent> NamedKeyEvent(NamedKey key, KeyModifiers modifiers) {
  if (modifiers.alt) return std::nullopt;
  // The range test and the subtraction rely on kF1 to kF12 being consecutive in the enumeration.
  if (key >= NamedKey::kF1 && key <= NamedKey::kF12) {
    if (modifiers.ctrl) return std::nullopt;
    const int n = static_cast<int>(key) - static_cast<int>(NamedKey::kF1);
    if (n < 10) {
      // Shift+F3 has n = 2 and gives 0x56.
      return Special(
          static_cast<std::uint8_t>((modifiers.shift ? 0x54 : scan::kF1) + n));
    }
    // F11 and F12 have scan codes apart from the first ten, so the count restarts: Shift+F12 gives
    // 0x87 + 1 = 0x88.
    return Special(static_cast<std::uint8_t>(
        (modifiers.shift ? 0x87 : scan::kF11) + (n - 10)));
  }
  // Ctrl outranks Shift, which is not looked at in this branch; Ctrl with Enter, Tab or Esc gives
  // no event.
  if (modifiers.ctrl) {
    switch (key) {
      case NamedKey::kLeft:
        return Special(scan::kCtrlLeft);
      case NamedKey::kRight:
        return Special(scan::kCtrlRight);
      case NamedKey::kEnd:
        return Special(scan::kCtrlEnd);
      case NamedKey::kPgDn:
        return Special(scan::kCtrlPgDn);
      case NamedKey::kHome:
        return Special(scan::kCtrlHome);
      case NamedKey::kPgUp:
        return Special(scan::kCtrlPgUp);
      default:
        return std::nullopt;
    }
  }
  switch (key) {
    case NamedKey::kEnter:
      return KeyEvent{0x0D, scan::kEnter};
    case NamedKey::kBackspace:
      return KeyEvent{0x08, scan::kBackspace};
    case NamedKey::kTab:
      // From here on Shift matters for Tab alone; the other keys give the same event with or
      // without it.
      return modifiers.shift ? Special(scan::kTab) : KeyEvent{0x09, scan::kTab};
    case NamedKey::kEsc:
      return KeyEvent{0x1B, scan::kEsc};
    case NamedKey::kHome:
      return Special(scan::kHome);
    case NamedKey::kUp:
      return Special(scan::kUp);
    case NamedKey::kPgUp:
      return Special(scan::kPgUp);
    case NamedKey::kLeft:
      return Special(scan::kLeft);
    case NamedKey::kRight:
      return Special(scan::kRight);
    case NamedKey::kEnd:
      return Special(scan::kEnd);
    case NamedKey::kDown:
      return Special(scan::kDown);
    case NamedKey::kPgDn:
      return Special(scan::kPgDn);
    case NamedKey::kIns:
      return Special(scan::kIns);
    case NamedKey::kDel:
      return Special(scan::kDel);
    default:
      return std::nullopt;
  }
}

std::optional<KeyEvent> CharacterKeyEvent(char32_t c, KeyModifiers modifiers) {
  if (modifiers.alt) {
    // Ctrl and Alt together give no event, even for a letter that either one alone would accept.
    if (modifiers.ctrl) return std::nullopt;
    if (auto letter = LetterIndex(c)) return Special(kLetterScans[*letter]);
    if (auto digit = DigitIndex(c)) {
      return Special(static_cast<std::uint8_t>(scan::kAlt1 + *digit));
    }
    return std::nullopt;
  }
  // This comes before the code page lookup, so a Ctrl combination never falls back to its plain
  // character.
  if (modifiers.ctrl) return ControlKeyEvent(c);
  const auto byte = Cp437FromCodePoint(c);
  if (!byte) return std::nullopt;
  // Shift is not consulted because c already reflects it: "a" and "A" differ in byte but share
  // scan code 0x1E. Characters without a scan code here, such as punctuation, keep 0.
  std::uint8_t scan = 0;
  if (auto letter = LetterIndex(c)) scan = kLetterScans[*letter];
  // Index 0 for the key 1 gives 0x02, and index 9 for the key 0 gives 0x0B.
  if (auto digit = DigitIndex(c))
    scan = static_cast<std::uint8_t>(0x02 + *digit);
  if (c == ' ') scan = 0x39;
  return KeyEvent{*byte, scan};
}

}  // namespace ravinelo

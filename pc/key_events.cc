#include "pc/key_events.h"

#include "pc/cp437.h"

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
    return KeyEvent{static_cast<std::uint8_t>(*letter + 1),
                    kLetterScans[*letter]};
  }
  switch (c) {
    case '2':
    case '@':
      return Special(0x03);  // Ctrl+@: a key without character code
    case '\\':
      return KeyEvent{0x1C, 0x2B};  // Ctrl+\: FS, on the key of the backslash
    case ']':
      return KeyEvent{0x1D, 0x1B};  // Ctrl+]: GS, on the key of ]
    case '6':
    case '^':
      return KeyEvent{0x1E, 0x07};  // Ctrl+^: RS, on the key of 6
    case '-':
    case '_':
      return KeyEvent{0x1F, 0x0C};  // Ctrl+_: US, on the key of -
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<KeyEvent> NamedKeyEvent(NamedKey key, KeyModifiers modifiers) {
  // The BIOS ranks Alt over Ctrl over Shift.
  if (key >= NamedKey::kF1 && key <= NamedKey::kF12) {
    const int n = static_cast<int>(key) - static_cast<int>(NamedKey::kF1);
    if (n < 10) {
      const int first = modifiers.alt     ? 0x68
                        : modifiers.ctrl  ? 0x5E
                        : modifiers.shift ? 0x54
                                          : scan::kF1;
      return Special(static_cast<std::uint8_t>(first + n));
    }
    const int first = modifiers.alt     ? 0x8B
                      : modifiers.ctrl  ? 0x89
                      : modifiers.shift ? 0x87
                                        : scan::kF11;
    return Special(static_cast<std::uint8_t>(first + n - 10));
  }
  if (key >= NamedKey::kHome && key <= NamedKey::kDel) {
    // The cursor and editing keys: alone (Shift changes nothing), with Ctrl,
    // with Alt.
    static constexpr std::uint8_t kScans[][3] = {
        {scan::kHome, scan::kCtrlHome, 0x97},
        {scan::kUp, 0x8D, 0x98},
        {scan::kPgUp, scan::kCtrlPgUp, 0x99},
        {scan::kLeft, scan::kCtrlLeft, 0x9B},
        {scan::kRight, scan::kCtrlRight, 0x9D},
        {scan::kEnd, scan::kCtrlEnd, 0x9F},
        {scan::kDown, 0x91, 0xA0},
        {scan::kPgDn, scan::kCtrlPgDn, 0xA1},
        {scan::kIns, 0x92, 0xA2},
        {scan::kDel, 0x93, 0xA3}};
    const auto& scans =
        kScans[static_cast<int>(key) - static_cast<int>(NamedKey::kHome)];
    return Special(scans[modifiers.alt ? 2 : modifiers.ctrl ? 1 : 0]);
  }
  if (key == NamedKey::kTab) {
    if (modifiers.alt) return Special(0xA5);
    if (modifiers.ctrl) return Special(0x94);
    if (modifiers.shift) return Special(scan::kTab);
    return KeyEvent{0x09, scan::kTab};
  }
  // Enter, Backspace and Esc: Shift changes nothing; with Ctrl or Alt there
  // is no event.
  if (modifiers.alt || modifiers.ctrl) return std::nullopt;
  switch (key) {
    case NamedKey::kEnter:
      return KeyEvent{0x0D, scan::kEnter};
    case NamedKey::kBackspace:
      return KeyEvent{0x08, scan::kBackspace};
    case NamedKey::kEsc:
      return KeyEvent{0x1B, scan::kEsc};
    default:
      return std::nullopt;
  }
}

std::optional<KeyEvent> CharacterKeyEvent(char32_t c, KeyModifiers modifiers) {
  if (modifiers.alt) {
    if (modifiers.ctrl) return std::nullopt;
    if (auto letter = LetterIndex(c)) return Special(kLetterScans[*letter]);
    if (auto digit = DigitIndex(c)) {
      return Special(static_cast<std::uint8_t>(scan::kAlt1 + *digit));
    }
    return std::nullopt;
  }
  if (modifiers.ctrl) return ControlKeyEvent(c);
  const auto byte = Cp437FromCodePoint(c);
  if (!byte) return std::nullopt;
  std::uint8_t scan = 0;
  if (auto letter = LetterIndex(c)) scan = kLetterScans[*letter];
  if (auto digit = DigitIndex(c))
    scan = static_cast<std::uint8_t>(0x02 + *digit);
  if (c == ' ') scan = 0x39;
  return KeyEvent{*byte, scan};
}

}  // namespace ravinelo

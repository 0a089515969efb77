// PC key events as the BIOS delivers them, a character byte and a scan code,
// with Ctrl+Break as an event of its own; and the event of each key of the PC
// keyboard with its modifiers, so that every host maps its own keys the same
// way.
#ifndef RAVINELO_PC_KEY_EVENTS_H_
#define RAVINELO_PC_KEY_EVENTS_H_

#include <cstdint>
#include <optional>

namespace ravinelo {

struct KeyEvent {
  std::uint8_t byte = 0;  // 0 for keys without a character code
  std::uint8_t scan = 0;
  bool is_break = false;  // Ctrl+Break (or Ctrl+C on the terminal)
  bool operator==(const KeyEvent&) const = default;
};

// Scan codes of the keys the program tells apart.
namespace scan {
inline constexpr std::uint8_t kEsc = 0x01;
inline constexpr std::uint8_t kBackspace = 0x0E;
inline constexpr std::uint8_t kTab = 0x0F;
inline constexpr std::uint8_t kEnter = 0x1C;
inline constexpr std::uint8_t kF1 = 0x3B;
inline constexpr std::uint8_t kF10 = 0x44;
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPgUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPgDn = 0x51;
inline constexpr std::uint8_t kIns = 0x52;
inline constexpr std::uint8_t kDel = 0x53;
inline constexpr std::uint8_t kCtrlLeft = 0x73;
inline constexpr std::uint8_t kCtrlRight = 0x74;
inline constexpr std::uint8_t kCtrlEnd = 0x75;
inline constexpr std::uint8_t kCtrlPgDn = 0x76;
inline constexpr std::uint8_t kCtrlHome = 0x77;
inline constexpr std::uint8_t kAlt1 = 0x78;  // Alt+1 .. Alt+0: 0x78 .. 0x81
inline constexpr std::uint8_t kCtrlPgUp = 0x84;
inline constexpr std::uint8_t kF11 = 0x85;
inline constexpr std::uint8_t kF12 = 0x86;
}  // namespace scan

// The keys of the PC keyboard that are not characters.
enum class NamedKey {
  kEnter,
  kBackspace,
  kTab,
  kEsc,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPgUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kIns,
  kDel,
};

// A key the PC keyboard has no event for: no byte, no scan code. Every key
// press is a key, so it still ends a key wait; a reply refuses it with the
// bell.
inline constexpr KeyEvent kUnlistedKey{0, 0};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The event of `key` pressed with `modifiers`, as the PC's enhanced keyboard
// gives it: a function key with Shift, Ctrl or Alt; a cursor or editing key
// with Ctrl or Alt (Shift with one acts as the key alone); Tab with Shift,
// Ctrl or Alt. Alt ranks over Ctrl over Shift. None for Enter, Backspace or
// Esc with Ctrl or Alt, which the keyboard has no event for.
std::optional<KeyEvent> NamedKeyEvent(NamedKey key, KeyModifiers modifiers);

// The event of the character `c` typed with `modifiers`: its code-page-437
// byte (letters, digits and space with their key's scan code); with Ctrl a
// letter gives its control byte (Ctrl+C is 0x03, which a reply takes as the
// break and a key wait as any key), Ctrl with 2, 6, - and the
// brackets' keys their control codes; with Alt a letter or digit gives no
// byte and its key's Alt scan code. None for a character that code page 437
// lacks or a combination without an event.
std::optional<KeyEvent> CharacterKeyEvent(char32_t c, KeyModifiers modifiers);

}  // namespace ravinelo

#endif  // RAVINELO_PC_KEY_EVENTS_H_

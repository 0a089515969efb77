// The PC key event of each key with its modifiers, as every host maps its
// own keys. The terminal's decoding of the whole table is tested with the
// terminal; these are the combinations that reach the mapping otherwise.
#include "pc/key_events.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ravinelo {
namespace {

// Modifiers not named in an initializer keep their default, so each constant stands for one
// modifier alone.
constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kCtrl{.ctrl = true};
constexpr KeyModifiers kAlt{.alt = true};

// A key without a character has 0 as its character byte and is told apart by the scan code alone.
// The optional return type lets the result stand in the tables beside std::nullopt.
std::optional<KeyEvent> Special(std::uint8_t scan) { return KeyEvent{0, scan}; }

// The rows fix how modifiers rank: Alt wins over Ctrl, and Ctrl over Shift. Shift alone gives
// function keys a code of their own, F10 going from 0x44 to 0x5D, but leaves Left, Del and Enter
// as they are.
TEST(KeyEventsTest, NamedKeysWithModifiers) {
  const struct {
    std::string name;
    NamedKey key;
    KeyModifiers modifiers;
    // std::nullopt means that the combination gives no event at all, which differs from an event
    // with character 0.
    std::optional<KeyEvent> event;
  } kCases[] = {
      {"Enter", NamedKey::kEnter, kNone, KeyEvent{0x0D, 0x1C}},
      {"Shift+Left acts as Left", NamedKey::kLeft, kShift, Special(0x4B)},
      {"Shift+Del acts as Del", NamedKey::kDel, kShift, Special(0x53)},
      {"Shift+Tab", NamedKey::kTab, kShift, Special(0x0F)},
      {"F10", NamedKey::kF10, kNone, Special(0x44)},
      {"Shift+F10", NamedKey::kF10, kShift, Special(0x5D)},
      {"Shift+F12", NamedKey::kF12, kShift, Special(0x88)},
      {"Ctrl+PgUp", NamedKey::kPgUp, kCtrl, Special(0x84)},
      {"Ctrl+Up", NamedKey::kUp, kCtrl, Special(0x8D)},
      {"Ctrl+Shift+Down acts as Ctrl+Down",
       NamedKey::kDown,
       {.shift = true, .ctrl = true},
       Special(0x91)},
      {"Ctrl+Ins", NamedKey::kIns, kCtrl, Special(0x92)},
      {"Alt+Home", NamedKey::kHome, kAlt, Special(0x97)},
      {"Alt ranks over Ctrl",
       NamedKey::kEnd,
       {.ctrl = true, .alt = true},
       Special(0x9F)},
      {"Ctrl+F1", NamedKey::kF1, kCtrl, Special(0x5E)},
      {"Alt+F10", NamedKey::kF10, kAlt, Special(0x71)},
      {"Ctrl+F12", NamedKey::kF12, kCtrl, Special(0x8A)},
      {"Ctrl+Tab", NamedKey::kTab, kCtrl, Special(0x94)},
      {"Shift+Enter acts as Enter", NamedKey::kEnter, kShift,
       KeyEvent{0x0D, 0x1C}},
      {"Alt+Enter has no event", NamedKey::kEnter, kAlt, std::nullopt},
      {"Ctrl+Backspace has no event", NamedKey::kBackspace, kCtrl,
       std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(NamedKeyEvent(c.key, c.modifiers), c.event) << c.name;
  }
}

// Ctrl with a letter gives the letter's place in the alphabet and keeps the key's scan code,
// whatever the case: 'E' is the fifth letter, so 0x05 with 0x12. Alt drops the character and
// leaves only a scan code. A character from the code page without a key of its own, such as ö, has
// scan code 0.
TEST(KeyEventsTest, CharactersWithModifiers) {
  const struct {
    std::string name;
    char32_t c;
    KeyModifiers modifiers;
    std::optional<KeyEvent> event;
  } kCases[] = {
      {"letter", 'z', kNone, KeyEvent{'z', 0x2C}},
      {"digit 0", '0', kNone, KeyEvent{'0', 0x0B}},
      {"o umlaut", U'ö', kNone, KeyEvent{0x94, 0}},
      {"not in the code page", U'€', kNone, std::nullopt},
      {"Ctrl+capital letter", 'E', kCtrl, KeyEvent{0x05, 0x12}},
      {"Ctrl+C is its control byte", 'c', kCtrl, KeyEvent{0x03, 0x2E}},
      {"Ctrl+2", '2', kCtrl, Special(0x03)},
      {"Ctrl+minus", '-', kCtrl, KeyEvent{0x1F, 0x0C}},
      {"Ctrl+comma has no event", ',', kCtrl, std::nullopt},
      {"Alt+capital letter", 'Q', kAlt, Special(0x10)},
      {"Alt+0", '0', kAlt, Special(0x81)},
      {"Alt+comma has no event", ',', kAlt, std::nullopt},
  };
  for (const auto& c : kCases) {
    // The name tells which row failed, as the loop goes on after a mismatch.
    EXPECT_EQ(CharacterKeyEvent(c.c, c.modifiers), c.event) << c.name;
  }
}

}  // namespace
}  // namespace ravinelo

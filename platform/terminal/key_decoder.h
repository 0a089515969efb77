// Turns terminal input, as ncursesw's wget_wch delivers it, into PC key
// events: a character becomes its code-page-437 byte, a function or cursor key
// its PC scan code. Pure: no terminal is touched, so the whole table can be
// tested.
#ifndef RAVINELO_PLATFORM_TERMINAL_KEY_DECODER_H_
#define RAVINELO_PLATFORM_TERMINAL_KEY_DECODER_H_

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc/key_events.h"

namespace ravinelo {

// One result of wget_wch: a character (OK) or a key code (KEY_CODE_YES).
struct TerminalInput {
  bool is_key_code = false;
  std::uint32_t value = 0;  // the character, or the ncurses key code
  static TerminalInput Char(char32_t c) { return {false, c}; }
  static TerminalInput Key(int code) {
    return {true, static_cast<std::uint32_t>(code)};
  }
};

// The key codes that ncurses gave the terminal's extended keys (terminfo
// kLFT5, kRIT5, kEND5, kNXT5, kHOM5, kPRV5); 0 where the terminal has none.
struct ExtendedKeyCodes {
  int ctrl_left = 0;
  int ctrl_right = 0;
  int ctrl_end = 0;
  int ctrl_pgdn = 0;
  int ctrl_home = 0;
  int ctrl_pgup = 0;
};

struct DecodedInput {
  enum class Kind {
    kKey,     // `key` goes into the keyboard queue
    kBell,    // a character that code page 437 lacks: bell, dropped
    kResize,  // the terminal changed its size
    kIgnored  // a key the PC keyboard has no counterpart for
  };
  Kind kind = Kind::kIgnored;
  KeyEvent key;
  bool operator==(const DecodedInput&) const = default;
};

// Decodes inputs that were read together. Esc directly followed by a letter
// or digit in the same batch (the terminal's Alt prefix, sent at once) is
// Alt with that letter or digit; Esc at the end of a batch is Esc itself.
std::vector<DecodedInput> DecodeInputs(std::span<const TerminalInput> inputs,
                                       const ExtendedKeyCodes& extended);

}  // namespace ravinelo

#endif  // RAVINELO_PLATFORM_TERMINAL_KEY_DECODER_H_

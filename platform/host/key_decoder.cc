/*
 * Translates what curses reads from a terminal into PC key events with a character byte and a scan
 * code. DecodeInputs walks a batch in order and sends curses key codes one way and characters
 * another, with control characters split off before the code page lookup. An Esc followed by a
 * letter or digit in the same batch becomes a single Alt key. Inputs that are no key come out as
 * bell, resize or ignored entries, so nothing is dropped silently.
 */
#include "platform/host/key_decoder.h"

#include <curses.h>

#include <optional>

#include "platform/pc/cp437.h"

namespace ravinelo {
namespace {

constexpr char32_t kEscape = 0x1B;

// PC scan codes of the letter keys A to Z and the digit keys 1 to 9, 0.
constexpr std::uint8_t kLetterScans[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

std::optional<std::uint8_t> LetterScan(char32_t c) {
  // Both cases share one scan code, since it names the physical key; the character byte carries
  // the case.
  if (c >= 'a' && c <= 'z') return kLetterScans[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScans[c - 'A'];
  return std::nullopt;
}

// Scan of the digit keys: 1 is 0x02, ..., 9 is 0x0A, 0 is 0x0B.
std::uint8_t DigitScan(char32_t c) {
  return c == '0' ? 0x0B : static_cast<std::uint8_t>(0x01 + (c - '0'));
}

DecodedInput Key(std::uint8_t byte, std::uint8_t scan) {
  return {DecodedInput::Kind::kKey, KeyEvent{byte, scan}};
}
// Byte 0 marks a key that has no character, leaving the scan code to identify it.
DecodedInput Special(std::uint8_t scan) { return Key(0, scan); }

DecodedInput DecodeControl(char32_t c) {
  switch (c) {
    case 0x00:  // Ctrl+@ (Ctrl+2): a key without character code
      return Special(0x03);
    case 0x03:
      // Ctrl+C carries neither byte nor scan code; the third member of the event alone marks it.
      return {DecodedInput::Kind::kKey, KeyEvent{0, 0, true}};
    case 0x08:
    // Terminals differ in which of the two codes their Backspace key sends, so both give the same
    // event.
    case 0x7F:
      return Key(0x08, scan::kBackspace);
    case 0x09:
      return Key(0x09, scan::kTab);
    case 0x0D:
      return Key(0x0D, scan::kEnter);
    case kEscape:
      return Key(0x1B, scan::kEsc);
    case 0x1C:  // Ctrl+\  .
      return Key(0x1C, 0x2B);
    case 0x1D:  // Ctrl+]
      return Key(0x1D, 0x1B);
    case 0x1E:  // Ctrl+^ (Ctrl+6)
      return Key(0x1E, 0x07);
    case 0x1F:  // Ctrl+_ (Ctrl+-)
      return Key(0x1F, 0x0C);
    default:  // Ctrl+A .. Ctrl+Z, Ctrl+J (LF) included
      return Key(static_cast<std::uint8_t>(c), kLetterScans[c - 1]);
  }
}

DecodedInput DecodeCharacter(char32_t c) {
  if (c < 0x20 || c == 0x7F) return DecodeControl(c);
  const auto byte = Cp437FromCodePoint(c);
  // A character outside code page 437 has no byte to deliver, so the result is a bell instead of a
  // key.
  if (!byte) return {DecodedInput::Kind::kBell, {}};
  // Characters other than letters, digits and the space keep scan code 0, so they are known by
  // their byte alone.
  std::uint8_t scan = 0;
  if (auto letter = LetterScan(c)) scan = *letter;
  if (c >= '0' && c <= '9') scan = DigitScan(c);
  if (c == ' ') scan = 0x39;
  return Key(*byte, scan);
}

DecodedInput DecodeKeyCode(int code, const ExtendedKeyCodes& extended) {
  if (code >= KEY_F(1) && code <= KEY_F(10)) {
    return Special(static_cast<std::uint8_t>(scan::kF1 + (code - KEY_F(1))));
  }
  if (code == KEY_F(11)) return Special(scan::kF11);
  if (code == KEY_F(12)) return Special(scan::kF12);
  // Terminals report Shift+F1 .. Shift+F12 as F13 .. F24.
  if (code >= KEY_F(13) && code <= KEY_F(22)) {
    // F13 gives 0x54 and F22 gives 0x5D. The next two do not continue this run, hence their own
    // lines below.
    return Special(static_cast<std::uint8_t>(0x54 + (code - KEY_F(13))));
  }
  if (code == KEY_F(23)) return Special(0x87);
  if (code == KEY_F(24)) return Special(0x88);
  switch (code) {
    case KEY_ENTER:
      return Key(0x0D, scan::kEnter);
    case KEY_BACKSPACE:
      return Key(0x08, scan::kBackspace);
    case KEY_BTAB:
      // Back-tab is Shift+Tab: the scan code of Tab with byte 0, which sets it apart from plain
      // Tab with byte 0x09.
      return Special(scan::kTab);
    case KEY_HOME:
    case KEY_A1:
      return Special(scan::kHome);
    case KEY_UP:
      return Special(scan::kUp);
    case KEY_PPAGE:
    case KEY_A3:
      return Special(scan::kPgUp);
    case KEY_LEFT:
      return Special(scan::kLeft);
    case KEY_RIGHT:
      return Special(scan::kRight);
    case KEY_END:
    case KEY_C1:
      return Special(scan::kEnd);
    case KEY_DOWN:
      return Special(scan::kDown);
    case KEY_NPAGE:
    case KEY_C3:
      return Special(scan::kPgDn);
    case KEY_IC:
      return Special(scan::kIns);
    case KEY_DC:
      return Special(scan::kDel);
    case KEY_RESIZE:
      return {DecodedInput::Kind::kResize, {}};
    default:
      break;
  }
  // These codes are known only at run time, so they cannot be case labels. An entry of 0 is
  // skipped and matches nothing.
  const std::pair<int, std::uint8_t> named[] = {
      {extended.ctrl_left, scan::kCtrlLeft},
      {extended.ctrl_right, scan::kCtrlRight},
      {extended.ctrl_end, scan::kCtrlEnd},
      {extended.ctrl_pgdn, scan::kCtrlPgDn},
      {extended.ctrl_home, scan::kCtrlHome},
      {extended.ctrl_pgup, scan::kCtrlPgUp}};
  for (const auto& [key_code, scan] : named) {
    if (key_code != 0 && code == key_code) return Special(scan);
  }
  return {DecodedInput::Kind::kIgnored, {}};
}

// Alt with the letter or digit `c`, sent by the terminal as Esc, c.
std::optional<DecodedInput> DecodeAlt(const TerminalInput& input) {
  if (input.is_key_code) return std::nullopt;
  const char32_t c = input.value;
  if (auto letter = LetterScan(c)) return Special(*letter);
  if (c >= '0' && c <= '9') {
    // The scan codes follow the digit row from left to right: Alt+1 is kAlt1, Alt+9 is kAlt1 + 8
    // and Alt+0 is kAlt1 + 9.
    return Special(static_cast<std::uint8_t>(
        c == '0' ? scan::kAlt1 + 9 : scan::kAlt1 + (c - '1')));
  }
  return std::nullopt;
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
    // An Esc that ends the batch stays a plain Esc, so how the caller groups its reads decides
    // between Esc and Alt. For Esc, Esc, a the first Esc stands alone and the second joins the
    // letter as Alt+A.
    if (input.value == kEscape && i + 1 < inputs.size()) {
      if (auto alt = DecodeAlt(inputs[i + 1])) {
        result.push_back(*alt);
        // The letter or digit is used up by the Alt key and must not be decoded again.
        ++i;
        continue;
      }
    }
    result.push_back(DecodeCharacter(input.value));
  }
  return result;
}

}  // namespace ravinelo

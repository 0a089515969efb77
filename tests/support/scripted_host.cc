/*
 * Turns typed text into key events and plays them back, one for each wait for input. Text and Line
 * build the events through Char; WaitInput records the screen with Capture, then moves the front
 * of the script into the keyboard of the Pc it is given.
 */
#include "tests/support/scripted_host.h"

#include "pc/cp437.h"
#include "pc/utf8.h"

namespace ravinelo {
namespace keys {

// These four bytes also carry the scan code of their key; other bytes get scan code 0, so a
// newline (0x0A) does not become Enter.
KeyEvent Char(unsigned char byte) {
  switch (byte) {
    case 0x0D:
      return {0x0D, scan::kEnter};
    case 0x08:
      return {0x08, scan::kBackspace};
    case 0x09:
      return {0x09, scan::kTab};
    case 0x1B:
      return {0x1B, scan::kEsc};
    default:
      return {byte, 0};
  }
}

KeyEvent Special(std::uint8_t scan) { return {0, scan}; }

KeyEvent Break() { return {0, 0, true}; }

KeyEvent Enter() { return Char(0x0D); }

std::vector<KeyEvent> Text(std::string_view utf8) {
  std::vector<KeyEvent> result;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = NextUtf8(utf8, i).value_or(0xFFFD);
    // Control characters are typed as their own bytes.
    const auto byte =
        cp < 0x20 ? std::optional<unsigned char>(cp) : Cp437FromCodePoint(cp);
    // A character with no byte in code page 437 is left out, so the result can be shorter than the
    // text.
    if (byte) result.push_back(Char(*byte));
  }
  return result;
}

std::vector<KeyEvent> Line(std::string_view utf8) {
  auto result = Text(utf8);
  result.push_back(Enter());
  return result;
}

}  // namespace keys

Snapshot ScriptedHost::Capture(const Pc& pc) {
  Snapshot snapshot;
  snapshot.screen = pc.screen;
  snapshot.mode = pc.display.current;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string bytes;
    for (int column = 1; column <= kScreenColumns; ++column) {
      bytes += static_cast<char>(pc.screen.At(row, column).byte);
    }
    while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0')) {
      bytes.pop_back();
    }
    snapshot.rows.push_back(Cp437ToUtf8(bytes));
  }
  return snapshot;
}

void ScriptedHost::Present(const Pc& pc) {
  ++presents_;
  if (on_present_) on_present_(const_cast<Pc&>(pc));
}

void ScriptedHost::WaitInput(Pc& pc,
                             std::optional<std::chrono::milliseconds> timeout) {
  // A zero timeout is only a poll: it takes no key, records nothing and is not counted.
  if (timeout && timeout->count() == 0) return;
  ++waits_;
  if (on_wait_) {
    on_wait_(pc);
  } else {
    snapshots_.push_back(Capture(pc));
  }
  // The screen is recorded before this throw, so the last snapshot shows where the program was
  // stuck. The current wait is already counted, hence the minus one: with two keys, the third wait
  // throws with 2.
  if (script_.empty()) throw ScriptExhausted{waits_ - 1};
  std::vector<KeyEvent> key = {script_.front()};
  script_.pop_front();
  pc.keys.TakeAll(key);
}

}  // namespace ravinelo

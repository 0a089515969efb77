// The PC keyboard queue: key events as the BIOS delivers them, a character
// byte and a scan code, with Ctrl+Break as an event of its own.
#ifndef RAVINELO_PLATFORM_PC_KEY_QUEUE_H_
#define RAVINELO_PLATFORM_PC_KEY_QUEUE_H_

#include <cstdint>
#include <deque>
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

class KeyQueue {
 public:
  void Push(KeyEvent key) { keys_.push_back(key); }
  bool Empty() const { return keys_.empty(); }
  std::optional<KeyEvent> Pop() {
    if (keys_.empty()) return std::nullopt;
    KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void Clear() { keys_.clear(); }
  std::size_t Size() const { return keys_.size(); }

 private:
  std::deque<KeyEvent> keys_;
};

}  // namespace ravinelo

#endif  // RAVINELO_PLATFORM_PC_KEY_QUEUE_H_

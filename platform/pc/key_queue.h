// The PC keyboard queue: key events in the order the keyboard delivered them.
#ifndef RAVINELO_PLATFORM_PC_KEY_QUEUE_H_
#define RAVINELO_PLATFORM_PC_KEY_QUEUE_H_

#include <deque>
#include <optional>

#include "platform/pc/key_events.h"

namespace ravinelo {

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

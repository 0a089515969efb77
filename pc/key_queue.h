// The PC keyboard queue: key events in the order the keyboard delivered them.
#ifndef RAVINELO_PC_KEY_QUEUE_H_
#define RAVINELO_PC_KEY_QUEUE_H_

#include <deque>
#include <optional>
#include <vector>

#include "pc/key_events.h"

namespace ravinelo {

class KeyQueue {
 public:
  // Moves every key of `keys` in, in order, and empties it. True when there
  // was any.
  bool TakeAll(std::vector<KeyEvent>& keys) {
    const bool any = !keys.empty();
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    keys.clear();
    return any;
  }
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

#endif  // RAVINELO_PC_KEY_QUEUE_H_

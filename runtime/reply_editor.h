// The reply line editor: the bytes of one reply being typed, the edit
// position and the insert flag, changed key by key. Pure state; the console
// draws the reply and sounds the bell as each key's effect says.
#ifndef RAVINELO_RUNTIME_REPLY_EDITOR_H_
#define RAVINELO_RUNTIME_REPLY_EDITOR_H_

#include <cstddef>
#include <optional>
#include <string>

#include "pc/key_queue.h"

namespace ravinelo {

class ReplyEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;

  enum class Outcome {
    kEditing,  // the reply goes on
    kEnter,    // the reply is finished
    kBreak,    // Ctrl+C or Ctrl+Break: the program ends
  };

  struct Effect {
    Outcome outcome = Outcome::kEditing;
    bool bell = false;
    // The first byte that changed, when the reply's bytes changed; the reply
    // must then be redrawn from there.
    std::optional<std::size_t> changed_from;
  };

  // Applies one key. A key without a meaning, or one that would make the
  // reply longer than kMaxLength, changes nothing and asks for the bell.
  Effect Press(const KeyEvent& key);

  const std::string& reply() const { return reply_; }
  std::size_t position() const { return position_; }
  bool insert_mode() const { return insert_mode_; }

 private:
  Effect TypeBytes(std::size_t count, char byte);
  Effect Erase(std::size_t from, std::size_t count);
  Effect MoveTo(std::size_t position);
  std::size_t PreviousWordStart() const;
  std::size_t NextWordStart() const;

  std::string reply_;
  std::size_t position_ = 0;
  bool insert_mode_ = false;
};

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_REPLY_EDITOR_H_

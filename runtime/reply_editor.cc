#include "runtime/reply_editor.h"

#include <algorithm>
#include <cstdint>

namespace ravinelo {
namespace {

enum class Action {
  kType,
  kEnter,
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kWordLeft,
  kWordRight,
  kHome,
  kEnd,
  kEraseToEnd,
  kEraseAll,
  kTab,
  kToggleInsert,
  kNothing,  // Ctrl+J: no change, but insert mode ends
  kIgnore,   // function keys: silently nothing
  kBell,     // keys without a meaning
  kBreak,
};

// What a key with a character code does. Control bytes that the key table
// does not name (Ctrl+A, Ctrl+D, Ctrl+O ...) are typed like any character;
// Ctrl+T is not among them and only sounds the bell.
Action CharacterAction(std::uint8_t byte) {
  switch (byte) {
    case 0x02:  // Ctrl+B
      return Action::kWordLeft;
    case 0x03:  // Ctrl+C
      return Action::kBreak;
    case 0x05:  // Ctrl+E
      return Action::kEraseToEnd;
    case 0x06:  // Ctrl+F
      return Action::kWordRight;
    case 0x07:  // Ctrl+G
      return Action::kBell;
    case 0x08:  // Backspace, Ctrl+H
      return Action::kBackspace;
    case 0x09:  // Tab, Ctrl+I
      return Action::kTab;
    case 0x0A:  // Ctrl+J
      return Action::kNothing;
    case 0x0B:  // Ctrl+K
      return Action::kHome;
    case 0x0C:  // Ctrl+L
      return Action::kBell;
    case 0x0D:  // Enter, Ctrl+M
      return Action::kEnter;
    case 0x0E:  // Ctrl+N
      return Action::kEnd;
    case 0x12:  // Ctrl+R
      return Action::kToggleInsert;
    case 0x14:  // Ctrl+T
      return Action::kBell;
    case 0x15:  // Ctrl+U
      return Action::kEraseAll;
    case 0x1B:  // Esc
      return Action::kEraseAll;
    case 0x1C:  // Ctrl+\ (backslash)
      return Action::kRight;
    case 0x1D:  // Ctrl+]
      return Action::kLeft;
    case 0x1E:  // Ctrl+^
      return Action::kBell;
    case 0x1F:  // Ctrl+_
      return Action::kBell;
    default:
      return Action::kType;
  }
}

// What a key without a character code does, by its scan code.
Action SpecialAction(std::uint8_t scan_code) {
  switch (scan_code) {
    case scan::kLeft:
      return Action::kLeft;
    case scan::kRight:
      return Action::kRight;
    case scan::kCtrlLeft:
      return Action::kWordLeft;
    case scan::kCtrlRight:
      return Action::kWordRight;
    case scan::kHome:
      return Action::kHome;
    case scan::kEnd:
      return Action::kEnd;
    case scan::kCtrlEnd:
      return Action::kEraseToEnd;
    case scan::kIns:
      return Action::kToggleInsert;
    case scan::kDel:
      return Action::kDelete;
    case scan::kF11:
    case scan::kF12:
      return Action::kIgnore;
    default:
      if (scan_code >= scan::kF1 && scan_code <= scan::kF10) {
        return Action::kIgnore;
      }
      return Action::kBell;
  }
}

// Keys after which the reply is in overwrite mode again.
bool EndsInsertMode(Action action) {
  switch (action) {
    case Action::kEnter:
    case Action::kNothing:
    case Action::kHome:
    case Action::kEnd:
    case Action::kLeft:
    case Action::kRight:
    case Action::kWordLeft:
    case Action::kWordRight:
    case Action::kEraseToEnd:
    case Action::kEraseAll:
      return true;
    default:
      return false;
  }
}

// Words for Ctrl+Left and Ctrl+Right are runs of ASCII letters and digits.
bool IsWordByte(char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

}  // namespace

ReplyEditor::Effect ReplyEditor::Press(const KeyEvent& key) {
  const Action action = key.is_break    ? Action::kBreak
                        : key.byte != 0 ? CharacterAction(key.byte)
                                        : SpecialAction(key.scan);
  Effect effect;
  switch (action) {
    case Action::kType:
      effect = TypeBytes(1, static_cast<char>(key.byte));
      break;
    case Action::kEnter:
      effect.outcome = Outcome::kEnter;
      break;
    case Action::kBackspace:
      if (position_ > 0) {
        effect = Erase(position_ - 1, 1);
      } else if (!reply_.empty()) {
        effect = Erase(0, 1);
      }
      break;
    case Action::kDelete:
      if (position_ < reply_.size()) effect = Erase(position_, 1);
      break;
    case Action::kLeft:
      if (position_ > 0) effect = MoveTo(position_ - 1);
      break;
    case Action::kRight:
      if (position_ < reply_.size()) {
        effect = MoveTo(position_ + 1);
      } else {
        effect = TypeBytes(1, ' ');
      }
      break;
    case Action::kWordLeft:
      effect = MoveTo(PreviousWordStart());
      break;
    case Action::kWordRight:
      effect = MoveTo(NextWordStart());
      break;
    case Action::kHome:
      effect = MoveTo(0);
      break;
    case Action::kEnd:
      effect = MoveTo(reply_.size());
      break;
    case Action::kEraseToEnd:
      effect = Erase(position_, reply_.size() - position_);
      break;
    case Action::kEraseAll:
      position_ = 0;
      effect = Erase(0, reply_.size());
      break;
    case Action::kTab:
      effect = TypeBytes(8 - position_ % 8, ' ');
      break;
    case Action::kToggleInsert:
      insert_mode_ = !insert_mode_;
      break;
    case Action::kNothing:
    case Action::kIgnore:
      break;
    case Action::kBell:
      effect.bell = true;
      break;
    case Action::kBreak:
      effect.outcome = Outcome::kBreak;
      break;
  }
  // A refused key changes nothing, the insert flag included.
  if (!effect.bell && EndsInsertMode(action)) insert_mode_ = false;
  return effect;
}

// Types `count` copies of `byte` at the edit position, inserting or
// overwriting as the mode says, and moves past them.
ReplyEditor::Effect ReplyEditor::TypeBytes(std::size_t count, char byte) {
  Effect effect;
  const std::size_t new_length =
      insert_mode_ ? reply_.size() + count
                   : std::max(reply_.size(), position_ + count);
  if (new_length > kMaxLength) {
    effect.bell = true;
    return effect;
  }
  if (insert_mode_) {
    reply_.insert(position_, count, byte);
  } else {
    reply_.resize(new_length);
    reply_.replace(position_, count, count, byte);
  }
  effect.changed_from = position_;
  position_ += count;
  return effect;
}

// Removes `count` bytes from `from`; the edit position ends up at `from`.
ReplyEditor::Effect ReplyEditor::Erase(std::size_t from, std::size_t count) {
  Effect effect;
  if (count == 0) return effect;
  reply_.erase(from, count);
  position_ = from;
  effect.changed_from = from;
  return effect;
}

ReplyEditor::Effect ReplyEditor::MoveTo(std::size_t position) {
  position_ = position;
  return {};
}

std::size_t ReplyEditor::PreviousWordStart() const {
  std::size_t i = position_;
  while (i > 0 && !IsWordByte(reply_[i - 1])) --i;
  while (i > 0 && IsWordByte(reply_[i - 1])) --i;
  return i;
}

std::size_t ReplyEditor::NextWordStart() const {
  std::size_t i = position_;
  while (i < reply_.size() && IsWordByte(reply_[i])) ++i;
  while (i < reply_.size() && !IsWordByte(reply_[i])) ++i;
  return i;
}

}  // namespace ravinelo

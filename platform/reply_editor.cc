#include "platform/reply_editor.h"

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
// does not name (Ctrl+A, Ctrl+D, Ctrl+O ...) are typed like any character.
Action CharacterAction(std::uint8_t byte) {
  switch (byte) {
    case 0x02:
      return Action::kWordLeft;  // Ctrl+B
    case 0x03:
      return Action::kBreak;  // Ctrl+C
    case 0x05:
      return Action::kEraseToEnd;  // Ctrl+E
    case 0x06:
      return Action::kWordRight;  // Ctrl+F
    case 0x07:
      return Action::kBell;  // Ctrl+G
    case 0x08:
      return Action::kBackspace;  // Backspace, Ctrl+H
    case 0x09:
      return Action::kTab;  // Tab, Ctrl+I
    case 0x0A:
      return Action::kNothing;  // Ctrl+J
    case 0x0B:
      return Action::kHome;  // Ctrl+K
    case 0x0C:
      return Action::kBell;  // Ctrl+L
    case 0x0D:
      return Action::kEnter;  // Enter, Ctrl+M
    case 0x0E:
      return Action::kEnd;  // Ctrl+N
    case 0x12:
      return Action::kToggleInsert;  // Ctrl+R
    case 0x14:
      return Action::kBell;  // Ctrl+T
    case 0x15:
      return Action::kEraseAll;  // Ctrl+U
    case 0x1B:
      return Action::kEraseAll;  // Esc
    case 0x1C:
      return Action::kRight;  // Ctrl+\ .
    case 0x1D:
      return Action::kLeft;  // Ctrl+]
    case 0x1E:
      return Action::kBell;  // Ctrl+^
    case 0x1F:
      return Action::kBell;  // Ctrl+_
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

#include "runtime/text_console.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "runtime/console_numbers.h"
#include "runtime/reply_editor.h"
#include "runtime/stops.h"

namespace ravinelo {
namespace {

// Output, wrapping and scrolling stay inside rows 1 to 24; row 25 is never
// touched by the console's own output.
constexpr int kTextAreaRows = kScreenRows - 1;

}  // namespace

void TextConsole::ClearScreen() {
  pc_.screen.Clear();
  pc_.screen.SetCursor(1, 1);
}

void TextConsole::PrintText(std::string_view text) { WriteItem(text); }

void TextConsole::PrintLine(std::string_view text) {
  WriteItem(text);
  LineEnd();
}

void TextConsole::PrintNumber(float value) {
  WriteItem(FormatConsoleNumber(value) + " ");
}

std::string TextConsole::AskText(std::string_view prompt) {
  return Ask(prompt, AskKind::kText, nullptr);
}

float TextConsole::AskNumber(std::string_view prompt) {
  float number = 0;
  Ask(prompt, AskKind::kNumber, &number);
  return number;
}

std::string TextConsole::PollKey() {
  host_.WaitInput(pc_, std::chrono::milliseconds(0));
  const std::optional<KeyEvent> key = pc_.keys.Pop();
  if (!key || key->is_break) return "";
  if (key->byte != 0) return std::string(1, static_cast<char>(key->byte));
  return std::string{'\0', static_cast<char>(key->scan)};
}

void TextConsole::WriteStandardOutput(std::string_view bytes) {
  if (!host_.StdoutIsConsole()) {
    host_.WriteStdout(bytes);
    return;
  }
  // The system's console output: it wraps at once after the last column
  // and scrolls the whole screen. It starts where the visible cursor is,
  // which in the line-full state is the last column.
  TextScreen& screen = pc_.screen;
  const int width = screen.columns();
  int row = screen.cursor_row();
  int column = std::min(screen.cursor_column(), width);
  const auto next_row = [&] {
    if (row < kScreenRows) {
      ++row;
    } else {
      screen.ScrollUp(1, kScreenRows);
    }
  };
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (byte) {
      case 0x07:  // bell
        host_.Bell();
        break;
      case 0x08:  // backspace
        if (column > 1) --column;
        break;
      case 0x0A:  // line feed
        next_row();
        break;
      case 0x0D:  // carriage return
        column = 1;
        break;
      default:
        screen.Put(row, column, Cell{byte, kNormalAttribute});
        if (++column > width) {
          column = 1;
          next_row();
        }
    }
  }
  screen.SetCursor(row, column);
}

void TextConsole::WriteByte(std::uint8_t byte) {
  TextScreen& screen = pc_.screen;
  const int width = screen.columns();
  const int row = screen.cursor_row();
  const int column = screen.cursor_column();
  switch (byte) {
    case 0x07:  // bell
      host_.Bell();
      return;
    case 0x09:  // tab: spaces up to the next tab stop 9, 17, ..., 81
      do {
        WritePrintable(' ');
      } while ((screen.cursor_column() - 1) % 8 != 0);
      return;
    case 0x0A:  // line feed
    case 0x0D:  // carriage return
      LineEnd();
      return;
    case 0x0B:  // cursor home
      screen.SetCursor(1, 1);
      return;
    case 0x0C:  // clear screen
      ClearScreen();
      return;
    case 0x1C:  // cursor right
      if (column < width) {
        screen.SetCursor(row, column + 1);
      } else if (row < kTextAreaRows) {
        screen.SetCursor(row + 1, 1);
      }
      return;
    case 0x1D:  // cursor left
      if (column > 1) {
        screen.SetCursor(row, column - 1);
      } else if (row > 1) {
        screen.SetCursor(row - 1, width);
      }
      return;
    case 0x1E:  // cursor up
      if (row > 1) screen.SetCursor(row - 1, column);
      return;
    case 0x1F:  // cursor down
      if (row < kTextAreaRows) screen.SetCursor(row + 1, column);
      return;
    default:
      WritePrintable(byte);
  }
}

void TextConsole::WriteBytes(std::string_view bytes) {
  for (const char c : bytes) WriteByte(static_cast<std::uint8_t>(c));
}

void TextConsole::WritePrintable(std::uint8_t byte) {
  TextScreen& screen = pc_.screen;
  if (screen.cursor_column() > screen.columns()) LineEnd();
  const int row = screen.cursor_row();
  const int column = screen.cursor_column();
  screen.Put(row, column, Cell{byte, kNormalAttribute});
  screen.SetCursor(row, column + 1);
}

void TextConsole::LineEnd() {
  TextScreen& screen = pc_.screen;
  if (screen.cursor_row() < kTextAreaRows) {
    screen.SetCursor(screen.cursor_row() + 1, 1);
  } else {
    ScrollTextArea();
    screen.SetCursor(kTextAreaRows, 1);
  }
}

void TextConsole::ScrollTextArea() {
  pc_.screen.ScrollUp(1, kTextAreaRows);
  ++scrolls_;
}

// The fit rule: an item that does not fit in the rest of the row starts on
// the next one, unless it already starts in column 1.
void TextConsole::WriteItem(std::string_view item) {
  const TextScreen& screen = pc_.screen;
  const int room = screen.columns() + 1 - screen.cursor_column();
  if (screen.cursor_column() != 1 && std::cmp_greater(item.size(), room)) {
    LineEnd();
  }
  WriteBytes(item);
}

std::string TextConsole::Ask(std::string_view prompt, AskKind kind,
                             float* number) {
  while (true) {
    WriteBytes(prompt);
    WriteBytes("? ");
    const std::string reply = ReadReply();
    std::optional<int> error_number;
    if (kind == AskKind::kText) {
      if (auto field = SplitReplyField(reply)) return *field;
    } else {
      const NumberConversion conversion = ConvertReplyNumber(reply);
      switch (conversion.status) {
        case NumberConversion::Status::kAccepted:
          *number = conversion.value;
          return {};
        case NumberConversion::Status::kOverflow:
          error_number = error::kOverflow;
          break;
        case NumberConversion::Status::kTypeMismatch:
          error_number = error::kTypeMismatch;
          break;
        case NumberConversion::Status::kRejected:
          break;
      }
    }
    LineEnd();
    if (error_number) {
      WriteBytes(ErrorMessage(*error_number));
      LineEnd();
    }
    WriteBytes("Redo from start");
    LineEnd();
  }
}

std::string TextConsole::ReadReply() {
  TextScreen& screen = pc_.screen;
  const int width = screen.columns();
  if (screen.cursor_column() > width) LineEnd();
  int start_row = screen.cursor_row();
  const int start_column = screen.cursor_column();
  int scrolls_seen = scrolls_;

  // Reply byte `index` sits `offset` cells after column 1 of the start row.
  const auto offset = [&](std::size_t index) {
    return start_column - 1 + static_cast<int>(index);
  };
  // The cursor at `index` of a reply of `length` bytes: right after a last
  // byte in the last column it is in the line-full state.
  const auto set_cursor = [&](std::size_t index, std::size_t length) {
    const int at = offset(index);
    if (index > 0 && index == length && at % width == 0) {
      screen.SetCursor(start_row + at / width - 1, width + 1);
    } else {
      screen.SetCursor(start_row + at / width, at % width + 1);
    }
  };

  ReplyEditor editor;
  while (true) {
    screen.set_cursor_shape(editor.insert_mode() ? CursorShape::kLowerHalf
                                                 : CursorShape::kUnderline);
    const KeyEvent key = NextKey();
    const std::size_t old_length = editor.reply().size();
    const ReplyEditor::Effect effect = editor.Press(key);
    if (effect.bell) host_.Bell();
    const std::string& reply = editor.reply();
    if (effect.changed_from) {
      // Redraw from the first changed byte, following any scroll that the
      // growing reply causes, then blank what a shorter reply left behind.
      const std::size_t from = *effect.changed_from;
      set_cursor(from, from);
      for (std::size_t k = from; k < reply.size(); ++k) {
        WritePrintable(static_cast<std::uint8_t>(reply[k]));
        start_row -= scrolls_ - scrolls_seen;
        scrolls_seen = scrolls_;
      }
      for (std::size_t k = reply.size(); k < old_length; ++k) {
        const int row = start_row + offset(k) / width;
        if (row >= 1) screen.Put(row, offset(k) % width + 1, Cell{});
      }
    }
    set_cursor(editor.position(), reply.size());
    switch (effect.outcome) {
      case ReplyEditor::Outcome::kEditing:
        break;
      case ReplyEditor::Outcome::kEnter:
        screen.set_cursor_shape(CursorShape::kHidden);
        LineEnd();
        return reply;
      case ReplyEditor::Outcome::kBreak:
        screen.set_cursor_shape(CursorShape::kHidden);
        BreakStop();
    }
  }
}

KeyEvent TextConsole::NextKey() {
  while (pc_.keys.Empty()) host_.WaitInput(pc_, std::nullopt);
  return *pc_.keys.Pop();
}

}  // namespace ravinelo

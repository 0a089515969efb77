// Arbitrary reply bytes through the AskText field split and the AskNumber
// conversion, and the same bytes as keys through the reply editor on the
// console, checking what must hold for every input.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/pc.h"
#include "runtime/console_numbers.h"
#include "runtime/reply_editor.h"
#include "runtime/stops.h"
#include "runtime/text_console.h"
#include "tests/support/scripted_host.h"

namespace {

using ravinelo::NumberConversion;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckSplit(std::string_view reply) {
  const auto field = ravinelo::SplitReplyField(reply);
  if (!field) {
    // Only a comma or bytes after a closing quote reject a reply.
    Check(reply.find(',') != std::string_view::npos ||
          reply.find('"') != std::string_view::npos);
    return;
  }
  Check(field->size() <= reply.size());
  Check(reply.find(*field) != std::string_view::npos);
  const std::size_t start = reply.find_first_not_of(' ');
  if (start != std::string_view::npos && reply[start] == '"') {
    Check(field->find('"') == std::string::npos);
  } else {
    Check(field->find(',') == std::string::npos);
    Check(field->empty() || (field->front() != ' ' && field->back() != ' '));
  }
}

void CheckConversion(std::string_view reply) {
  const NumberConversion result = ravinelo::ConvertReplyNumber(reply);
  if (result.status != NumberConversion::Status::kAccepted) return;
  Check(std::isfinite(result.value));
  Check(!std::signbit(result.value) || result.value != 0);
  // A number never holds a comma: a comma is always a second field.
  Check(reply.find(',') == std::string_view::npos);
}

// The bytes as key events, two bytes a key: character byte and scan code,
// with the break for scan code 0xFF. 300 keys are enough to reach every
// state of a 255-byte reply; more only slow the run down.
void CheckEditing(const std::uint8_t* data, std::size_t size) {
  size = std::min<std::size_t>(size, 600);
  ravinelo::Pc pc;
  ravinelo::ScriptedHost host;
  ravinelo::TextConsole console(pc, host);
  ravinelo::ReplyEditor editor;
  for (std::size_t k = 0; k + 1 < size; k += 2) {
    const ravinelo::KeyEvent key{data[k], data[k + 1], data[k + 1] == 0xFF};
    host.Add(key);
    editor.Press(key);
    Check(editor.reply().size() <= ravinelo::ReplyEditor::kMaxLength);
    Check(editor.position() <= editor.reply().size());
  }
  console.ClearScreen();
  const ravinelo::Cell blank = pc.screen.At(ravinelo::kScreenRows, 1);
  pc.screen.SetCursor(1 + size % 24, 1 + size % 80);
  // At every wait for a key the cursor is on the screen, above row 25.
  host.set_on_wait([](const ravinelo::Pc& shown) {
    Check(shown.screen.cursor_row() >= 1 && shown.screen.cursor_row() <= 24);
    Check(shown.screen.cursor_column() >= 1 &&
          shown.screen.cursor_column() <= 81);
  });
  try {
    const std::string field = console.AskText("");
    Check(field.size() <= ravinelo::ReplyEditor::kMaxLength);
  } catch (const ravinelo::ScriptExhausted&) {
  } catch (const ravinelo::Stop& stop) {
    Check(stop.kind == ravinelo::StopKind::kBreak);
  }
  for (int column = 1; column <= ravinelo::kScreenColumns; ++column) {
    Check(pc.screen.At(ravinelo::kScreenRows, column) == blank);  // unwritten
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  CheckSplit(reply);
  CheckConversion(reply);
  CheckEditing(data, size);
  return 0;
}

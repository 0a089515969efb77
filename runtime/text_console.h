// The text console: the 80 x 25 text screen with its output rules, prompted
// input of one edited reply line, and the keyboard poll.
#ifndef RAVINELO_RUNTIME_TEXT_CONSOLE_H_
#define RAVINELO_RUNTIME_TEXT_CONSOLE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/host.h"
#include "pc/pc.h"

namespace ravinelo {

class TextConsole {
 public:
  TextConsole(Pc& pc, Host& host) : pc_(pc), host_(host) {}

  void ClearScreen();
  void PrintText(std::string_view text);
  void PrintLine(std::string_view text);
  void PrintNumber(float value);
  std::string AskText(std::string_view prompt);
  float AskNumber(std::string_view prompt);
  // A text of 0, 1 or 2 bytes; never waits.
  std::string PollKey();

  // Writes `bytes` to the standard output as the operating system's console
  // writes it: on the screen from the cursor, wrapping, scrolling all 25
  // rows; or to the real standard output when it is redirected.
  void WriteStandardOutput(std::string_view bytes);

  Pc& pc() { return pc_; }
  Host& host() { return host_; }

 private:
  enum class AskKind { kText, kNumber };

  // The output rules of the text area (rows 1 to 24).
  void WriteByte(std::uint8_t byte);
  void WriteBytes(std::string_view bytes);
  void WritePrintable(std::uint8_t byte);
  void LineEnd();
  void ScrollTextArea();
  void WriteItem(std::string_view item);

  // Asks until a reply gives one field of `kind`; the text field, or the
  // number in `number`.
  std::string Ask(std::string_view prompt, AskKind kind, float* number);
  // Reads one reply line with the reply editor, from the cursor.
  std::string ReadReply();
  KeyEvent NextKey();

  Pc& pc_;
  Host& host_;
  int scrolls_ = 0;  // text area scrolls so far, to follow a reply's start
};

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_TEXT_CONSOLE_H_

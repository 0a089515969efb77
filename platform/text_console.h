// The text console: the 80 x 25 text screen with its output rules, prompted
// input of one edited reply line, and the keyboard poll.
#ifndef RAVINELO_PLATFORM_TEXT_CONSOLE_H_
#define RAVINELO_PLATFORM_TEXT_CONSOLE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/host.h"
#include "platform/pc/pc.h"

namespace ravinelo {

// The console number form of `value`: sign place and digits, without the
// trailing space that PrintNumber adds (1 gives " 1", -2 gives "-2").
std::string FormatConsoleNumber(float value);

// Splits an AskText reply into its one field; nullopt when the reply must be
// asked again.
std::optional<std::string> SplitReplyField(std::string_view reply);

// Converts an AskNumber reply.
struct NumberConversion {
  enum class Status { kAccepted, kRejected, kOverflow, kTypeMismatch };
  Status status = Status::kRejected;
  float value = 0;
};
NumberConversion ConvertReplyNumber(std::string_view reply);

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
  Pc& pc_;
  Host& host_;
};

}  // namespace ravinelo

#endif  // RAVINELO_PLATFORM_TEXT_CONSOLE_H_

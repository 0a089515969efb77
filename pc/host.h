// What presents the emulated PC to a person, feeds it keys and keeps its
// time. The program's flow is the same under every host: the terminal host
// for real use and the scripted host, with virtual time, for tests.
#ifndef RAVINELO_PC_HOST_H_
#define RAVINELO_PC_HOST_H_

#include <chrono>
#include <optional>
#include <string_view>

#include "pc/pc.h"

namespace ravinelo {

// Thrown by a host when SIGHUP or SIGTERM asks the program to end at once,
// without saving. The top of the program restores the terminal and exits
// with status 128 + signal_number.
struct SignalStop {
  int signal_number;
};

class Host {
 public:
  virtual ~Host() = default;

  // Shows the PC's display as it stands now: the text screen in mode 0, the
  // frame buffer seen through the colour registers in mode 13, black in
  // mode 9.
  virtual void Present(const Pc& pc) = 0;

  // Moves waiting input into pc.keys. When no input is waiting and `timeout`
  // is not zero, shows the display first and then waits for input up to
  // `timeout` (for ever when it is absent). A zero timeout never waits.
  virtual void WaitInput(Pc& pc,
                         std::optional<std::chrono::milliseconds> timeout) = 0;

  // Lets `duration` pass: fade pacing and the pause before a key wait.
  virtual void Sleep(std::chrono::milliseconds duration) = 0;

  // The host's clock: the only time that pacing reads.
  virtual std::chrono::steady_clock::time_point Now() const = 0;

  virtual void Bell() = 0;

  // Bytes for the process's real standard output.
  virtual void WriteStdout(std::string_view bytes) = 0;

  // Whether standard input and standard output are the console (not
  // redirected to a file or a pipe).
  virtual bool StdinIsConsole() const = 0;
  virtual bool StdoutIsConsole() const = 0;

  // Gives the terminal back as it was found at start. Called once, at the end.
  virtual void Restore() = 0;
};

}  // namespace ravinelo

#endif  // RAVINELO_PC_HOST_H_

// What gives a terminal back: its modes as they were found, and the restore
// that an ending signal makes before the process dies of it.
#ifndef RAVINELO_SYS_TERMINAL_RESTORE_H_
#define RAVINELO_SYS_TERMINAL_RESTORE_H_

#include <cstddef>
#include <string_view>

namespace ravinelo {

// A terminal's modes (line editing, echo, the special characters...) as
// saved, to be set back later. Plain bytes: copied as they are.
class TerminalModes {
 public:
  // Saves the modes of the terminal `fd`. False when `fd` is no terminal
  // (errno tells why).
  bool Save(int fd);
  // Sets the saved modes back on `fd` at once. Async-signal-safe. False
  // when they cannot be set (errno tells why).
  bool Restore(int fd) const;

 private:
  alignas(8) std::byte modes_[128] = {};
};

// What an end by an ending signal (sys/signals.h) writes to `tty_fd` (at
// most 512 bytes) and the modes it sets back, before the process dies.
void SetCrashRestore(int tty_fd, const TerminalModes& found_modes,
                     std::string_view restore);
// The terminal has been given back: an ending signal now leaves it alone.
void ForgetCrashRestore();

// The crash restore itself, from the handler of an ending signal:
// async-signal-safe.
void RestoreTerminalAtCrash();

}  // namespace ravinelo

#endif  // RAVINELO_SYS_TERMINAL_RESTORE_H_

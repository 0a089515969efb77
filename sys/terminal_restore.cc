/*
 * Keeps a terminal's modes as raw bytes, and holds a restore prepared in advance so that a signal
 * handler only has to write and set modes. The descriptor doubles as the flag that the rest is
 * ready: -1 means there is nothing to restore.
 */
#include "sys/terminal_restore.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <type_traits>

namespace ravinelo {
namespace {

static_assert(std::is_trivially_copyable_v<termios>);

// Prepared in advance for the handler of an ending signal: the terminal, its
// modes and the bytes that give it back.
std::atomic<int> g_crash_tty_fd{-1};
TerminalModes g_found_modes;
char g_crash_sequence[512];
std::size_t g_crash_sequence_length = 0;

}  // namespace

bool TerminalModes::Save(int fd) {
  static_assert(sizeof(termios) <= sizeof modes_);
  termios modes;
  if (tcgetattr(fd, &modes) != 0) return false;
  std::memcpy(modes_, &modes, sizeof modes);
  return true;
}

bool TerminalModes::Restore(int fd) const {
  termios modes;
  std::memcpy(&modes, modes_, sizeof modes);
  return tcsetattr(fd, TCSANOW, &modes) == 0;
}

void SetCrashRestore(int tty_fd, const TerminalModes& found_modes,
                     std::string_view restore) {
  // Withdrawn while the parts change: a signal that comes in between finds -1 and skips a
  // half-written restore.
  g_crash_tty_fd = -1;
  g_found_modes = found_modes;
  // A sequence of 513 bytes or more is dropped whole, not cut short; the modes are still set back.
  g_crash_sequence_length =
      restore.size() <= sizeof g_crash_sequence ? restore.size() : 0;
  std::memcpy(g_crash_sequence, restore.data(), g_crash_sequence_length);
  g_crash_tty_fd = tty_fd;
}

void ForgetCrashRestore() { g_crash_tty_fd = -1; }

void RestoreTerminalAtCrash() {
  const int tty_fd = g_crash_tty_fd.load();
  if (tty_fd < 0) return;
  [[maybe_unused]] ssize_t ignored =
      write(tty_fd, g_crash_sequence, g_crash_sequence_length);
  g_found_modes.Restore(tty_fd);
}

}  // namespace ravinelo

// The entry of the terminal module that the program loads to run in the
// terminal: a function that takes the terminal and hands over its host, and
// one that tells what the host has to say after the terminal is given back.
#include <optional>
#include <string>

#include "hosts/terminal/terminal_host.h"

// Returns a new TerminalHost for the picture output `picture` (none: the
// one detected), which the caller owns and deletes. Throws
// std::runtime_error with a one-line message when there is no usable
// terminal.
extern "C" ravinelo::Host* RavineloNewTerminalHost(
    const std::optional<ravinelo::PictureOutput>* picture) {
  return new ravinelo::TerminalHost(*picture);
}

// The line for standard error once the terminal is given back (empty for
// none) of a host that RavineloNewTerminalHost made.
extern "C" void RavineloTerminalEndNote(const ravinelo::Host* host,
                                        std::string* note) {
  *note = static_cast<const ravinelo::TerminalHost*>(host)->end_note();
}

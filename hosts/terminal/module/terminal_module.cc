// The terminal module that the program loads to run in the terminal
// (hosts/module/host_module.h).
#include <optional>
#include <string>

#include "hosts/module/host_module.h"
#include "hosts/terminal/terminal_host.h"
#include "sys/signals.h"

ravinelo::Host* RavineloNewTerminalHost(
    ravinelo::SignalState* signals,
    const std::optional<ravinelo::PictureOutput>* picture) {
  ravinelo::UseSignalState(*signals);
  return new ravinelo::TerminalHost(*picture);
}

void RavineloTerminalEndNote(const ravinelo::Host* host, std::string* note) {
  *note = static_cast<const ravinelo::TerminalHost*>(host)->end_note();
}

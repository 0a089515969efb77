// The Windows console's module, which the program loads as its terminal
// module (hosts/module/host_module.h): the console has no picture outputs
// to choose from and nothing to note at the end.
#include <optional>
#include <string>

#include "hosts/module/host_module.h"
#include "hosts/windows_console/console_host.h"
#include "sys/signals.h"

ravinelo::Host* RavineloNewTerminalHost(
    ravinelo::SignalState* signals,
    const std::optional<ravinelo::PictureOutput>*) {
  ravinelo::UseSignalState(*signals);
  return new ravinelo::ConsoleHost();
}

void RavineloTerminalEndNote(const ravinelo::Host*, std::string* note) {
  note->clear();
}

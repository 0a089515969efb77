// The Windows console's module, which the program loads as its terminal
// module (hosts/module/host_module.h). The picture is in 24-bit colour where
// the console takes it, unless --picture asked for another output (which
// gives half blocks); there is nothing to note at the end.
#include <optional>
#include <string>

#include "hosts/module/host_module.h"
#include "hosts/windows_console/console_host.h"
#include "sys/signals.h"

ravinelo::Host* RavineloNewTerminalHost(
    ravinelo::SignalState* signals,
    const std::optional<ravinelo::PictureOutput>* picture) {
  ravinelo::UseSignalState(*signals);
  return new ravinelo::ConsoleHost(!picture->has_value() ||
                                   **picture ==
                                       ravinelo::PictureOutput::kTrueColour);
}

void RavineloTerminalEndNote(const ravinelo::Host*, std::string* note) {
  note->clear();
}

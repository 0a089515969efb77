// The Windows window's module, which the program loads for --window (and
// the window program, ravinelow.exe, always) as its window module
// (hosts/module/host_module.h).
#include "hosts/module/host_module.h"
#include "hosts/windows_window/window_host.h"
#include "sys/signals.h"

ravinelo::Host* RavineloNewWindowHost(ravinelo::SignalState* signals) {
  ravinelo::UseSignalState(*signals);
  return new ravinelo::Win32WindowHost();
}

// The window module that the program loads for --window
// (hosts/module/host_module.h).
#include "hosts/module/host_module.h"
#include "hosts/window/window_host.h"
#include "sys/signals.h"

ravinelo::Host* RavineloNewWindowHost(ravinelo::SignalState* signals) {
  ravinelo::UseSignalState(*signals);
  return new ravinelo::WindowHost();
}

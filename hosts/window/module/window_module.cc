// The entry of the window module that the program loads for --window: one
// function that opens the window and hands over its host.
#include "hosts/window/window_host.h"

// Returns a new WindowHost, which the caller owns and deletes. Throws
// std::runtime_error with a one-line message when no window can be opened.
extern "C" ravinelo::Host* RavineloNewWindowHost() {
  return new ravinelo::WindowHost();
}

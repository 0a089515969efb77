// The port between the program and the host modules: the functions that a
// host's module (hosts/terminal/module, hosts/window/module) gives the
// program, which loads the module of the host it runs in (LoadedModule).
//
// A module is built from its own copies of the pieces of pc and sys it uses,
// and gives the program nothing but these functions. What the module and
// the program share is handed over here: the program's signal state, so
// that the signals the host notes (and the end a closed window asks for)
// are those the program sees.
#ifndef RAVINELO_HOSTS_MODULE_HOST_MODULE_H_
#define RAVINELO_HOSTS_MODULE_HOST_MODULE_H_

#include <optional>
#include <string>

#include "hosts/module/picture_outputs.h"
#include "pc/host.h"
#include "sys/signals.h"

// A function of a module that the program finds by its name.
#ifdef _WIN32
#define RAVINELO_MODULE_FUNCTION extern "C" __declspec(dllexport)
#else
#define RAVINELO_MODULE_FUNCTION extern "C" [[gnu::visibility("default")]]
#endif

// The terminal module, ravinelo-terminal.so.
//
// Returns a new TerminalHost for the picture output `picture` (none: the one
// detected), which the caller owns and deletes. The module works on
// `signals` from now on. Throws std::runtime_error with a one-line message
// when there is no usable terminal.
RAVINELO_MODULE_FUNCTION ravinelo::Host* RavineloNewTerminalHost(
    ravinelo::SignalState* signals,
    const std::optional<ravinelo::PictureOutput>* picture);
// Sets `note` to the line for standard error once the terminal is given
// back (empty for none), of a host that RavineloNewTerminalHost made.
RAVINELO_MODULE_FUNCTION void RavineloTerminalEndNote(
    const ravinelo::Host* host, std::string* note);

// The window module, ravinelo-window.so, for --window.
//
// Returns a new WindowHost, which the caller owns and deletes. The module
// works on `signals` from now on. Throws std::runtime_error with a one-line
// message when no window can be opened.
RAVINELO_MODULE_FUNCTION ravinelo::Host* RavineloNewWindowHost(
    ravinelo::SignalState* signals);

#endif  // RAVINELO_HOSTS_MODULE_HOST_MODULE_H_

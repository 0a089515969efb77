// Ravinelo: the full-screen editor of the horse names of a harness-racing
// program, on the terminal it was started from, or with --window in a
// desktop window that looks like the PC.
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "app/editor.h"
#include "platform/terminal/terminal_host.h"
#include "platform/window/window_host.h"

int main(int argc, char** argv) {
  try {
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    std::unique_ptr<ravinelo::Host> host;
    if (window) {
      host = std::make_unique<ravinelo::WindowHost>();
    } else {
      host = std::make_unique<ravinelo::TerminalHost>();
    }
    ravinelo::Pc pc;
    return ravinelo::RunRavinelo(pc, *host);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "ravinelo: %s\n", e.what());
    return 1;
  }
}

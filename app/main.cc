// Ravinelo: the full-screen editor of the horse names of a harness-racing
// program, on the terminal it was started from.
#include <csignal>
#include <cstdio>
#include <stdexcept>

#include "app/editor.h"
#include "platform/terminal/terminal_host.h"

int main() {
  // A file-size limit then fails the write, which the save reports as 61
  // "Disk full", instead of killing the program half-way through a save.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    ravinelo::TerminalHost host;
    ravinelo::Pc pc;
    return ravinelo::RunRavinelo(pc, host);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "ravinelo: %s\n", e.what());
    return 1;
  }
}

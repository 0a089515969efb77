// Imports the table file given as the first argument into the name files of
// the current directory while the preloaded fault library makes call number
// N (the second argument) fail with the errno of the third. Prints "<fired>
// <exit status> <calls>": whether the fault was hit, the import's exit
// status and how many calls were counted.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/name_exchange.h"

int main(int argc, char** argv) {
  using namespace ravinelo;
  if (argc != 4) return 100;
  auto* arm = reinterpret_cast<void (*)(long, int)>(
      dlsym(RTLD_DEFAULT, "ravinelo_fault_arm"));
  auto* disarm = reinterpret_cast<void (*)()>(
      dlsym(RTLD_DEFAULT, "ravinelo_fault_disarm"));
  auto* fired =
      reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "ravinelo_fault_fired"));
  auto* calls =
      reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "ravinelo_fault_calls"));
  if (arm == nullptr || disarm == nullptr || fired == nullptr ||
      calls == nullptr) {
    return 101;  // not run under the fault library
  }
  std::string table, error;
  if (!ReadTableFile(argv[1], table, error)) return 102;
  arm(std::atol(argv[2]), std::atoi(argv[3]));
  const ExchangeOutcome outcome = ImportNames(table, argv[1], false);
  disarm();
  std::printf("%d %d %ld\n", fired(), outcome.exit_status, calls());
  return 0;
}

// Saves alternative 1 with the 40 names given as arguments into HORSES1.DAT
// of the current directory while the preloaded fault library makes call
// number N fail with the given errno. Prints "<fired> <error number>
// <calls>": whether the fault was hit, the error the save stopped with (0
// for none) and how many calls were counted.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "names/name_table.h"
#include "runtime/stops.h"

int main(int argc, char** argv) {
  using namespace ravinelo;
  if (argc != 3 + kNamesPerAlternative) return 100;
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
  NameTable table;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    table.Replace(1, slot, argv[3 + slot]);
  }
  int error_number = 0;
  arm(std::atol(argv[1]), std::atoi(argv[2]));
  try {
    SaveNameFile(table, 1);
  } catch (const Stop& stop) {
    error_number = stop.error_number;
  }
  disarm();
  std::printf("%d %d %ld\n", fired(), error_number, calls());
  return 0;
}

// Runs one file operation of the program while the preloaded fault library
// makes the Nth counted system call fail with the given errno:
//
//   fault_driver N ERRNO CALL save NAME1 ... NAME40
//       saves alternative 1 with these names into HORSES1.DAT;
//   fault_driver N ERRNO CALL save-changed NAME1 ... NAME40
//       loads HORSES1.DAT, puts HORSES1.NEW in its place as another program
//       would, then saves as above (before the fault is armed);
//   fault_driver N ERRNO CALL fields FILE
//       reads every field of FILE through a field reader of 16-byte blocks;
//   fault_driver N ERRNO CALL picture FILE
//       loads the memory-image file FILE into the frame buffer;
//   fault_driver N ERRNO CALL import FILE
//       imports the table of names FILE (read before the fault is armed)
//       into the name files of the current directory; the error number
//       printed is the import's exit status.
//
// CALL names the one system call that is counted ("read", ...; "+read" fails
// that one from the Nth on), or is "all"; a negative ERRNO -S kills the
// driver with signal S at the Nth call. Prints "<failed call> <error number>
// <calls> <fields>": the call that was failed ("-" for none), the error the
// operation stopped with (0 for none), how many calls were counted, and how
// many fields were read before it ended; then the shell line of the failure
// ("FILE: reason", empty for none); then the lines for the shell about the
// files, one a line.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/name_exchange.h"
#include "app/table_file.h"
#include "names/name_table.h"
#include "pc/pc.h"
#include "runtime/field_reader.h"
#include "runtime/file_versions.h"
#include "runtime/program_end.h"
#include "runtime/stops.h"
#include "title/title_picture.h"

int main(int argc, char** argv) {
  using namespace ravinelo;
  if (argc < 6) return 100;
  const std::string operation = argv[4];
  const bool save = operation == "save" || operation == "save-changed";
  const bool known = save || operation == "fields" || operation == "picture" ||
                     operation == "import";
  if (!known || argc != (save ? 5 + kNamesPerAlternative : 6)) {
    return 100;
  }
  auto* arm = reinterpret_cast<void (*)(long, int, const char*)>(
      dlsym(RTLD_DEFAULT, "ravinelo_fault_arm"));
  auto* disarm = reinterpret_cast<void (*)()>(
      dlsym(RTLD_DEFAULT, "ravinelo_fault_disarm"));
  auto* fired_call = reinterpret_cast<const char* (*)()>(
      dlsym(RTLD_DEFAULT, "ravinelo_fault_fired_call"));
  auto* calls =
      reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "ravinelo_fault_calls"));
  if (arm == nullptr || disarm == nullptr || fired_call == nullptr ||
      calls == nullptr) {
    return 101;  // not run under the fault library
  }
  NameTable table;
  if (operation == "save-changed") {
    NameTable loaded;
    LoadNameFile(loaded, 1);
    if (std::rename("HORSES1.NEW", "HORSES1.DAT") != 0) return 102;
  }
  if (save) {
    for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
      table.Replace(1, slot, argv[5 + slot]);
    }
  }
  std::string table_text, table_error;
  if (operation == "import" &&
      !ReadTableFile(argv[5], table_text, table_error)) {
    return 102;
  }
  const auto pc = std::make_unique<Pc>();
  int error_number = 0;
  std::string failure;
  long fields = 0;
  arm(std::atol(argv[1]), std::atoi(argv[2]),
      std::strcmp(argv[3], "all") == 0 ? nullptr : argv[3]);
  try {
    if (save) {
      SaveNameFile(table, 1);
    } else if (operation == "fields") {
      FieldReader reader(argv[5], 16);
      while (!reader.AtEnd()) {
        reader.ReadField();
        ++fields;
      }
      reader.Close();
    } else if (operation == "import") {
      error_number = ImportNames(table_text, argv[5], false).exit_status;
    } else {
      LoadMemoryImage(*pc, argv[5]);
    }
  } catch (const Stop& stop) {
    error_number = stop.error_number;
    failure = FailureDescription(stop);
  }
  disarm();
  const char* failed = fired_call();
  std::printf("%s %d %ld %ld\n", failed != nullptr ? failed : "-", error_number,
              calls(), fields);
  std::printf("%s\n", failure.c_str());
  for (const std::string& note : KeptVersionNotes()) {
    std::printf("%s\n", note.c_str());
  }
  return 0;
}

// A name file written from arbitrary names and read back: SaveNameFile over
// an old file, then LoadNameFile, on real files. The file holds one line of
// 40 quoted names, the names come back as they were, less the bytes a name
// file cannot carry (double quote, 0x1A, NUL), and no other file is left in
// the directory. (Names near the length limit take as long as hundreds of
// these runs; the unit tests try that limit.)
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "names/name_table.h"
#include "runtime/stops.h"
#include "tests/support/scratch_dir.h"

namespace {

using ravinelo::testing::FatalErrorOf;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Writable(const std::string& name) {
  std::string kept;
  for (char byte : name) {
    if (byte != '"' && byte != '\x1A' && byte != '\0') kept += byte;
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const ravinelo::testing::ScratchDir scratch;
  FuzzedDataProvider input(data, size);
  std::vector<std::string> names(ravinelo::kNamesPerAlternative);
  for (std::string& name : names) name = input.ConsumeRandomLengthString(64);

  ravinelo::NameTable table;
  std::size_t total = 0;
  for (int slot = 0; slot < ravinelo::kNamesPerAlternative; ++slot) {
    table.Replace(1, slot, names[slot]);
    names[slot] = Writable(names[slot]);
    total += names[slot].size();
  }
  // The file of the run before is the old file that the save replaces.
  if (!std::filesystem::exists("HORSES1.DAT")) {
    ravinelo::testing::WriteBytes("HORSES1.DAT", "\"old\"\r\n");
  }
  const int error = FatalErrorOf([&] { ravinelo::SaveNameFile(table, 1); });
  Check(scratch.Entries() == std::set<std::string>{"HORSES1.DAT"});
  Check(error == 0);
  Check(std::filesystem::file_size("HORSES1.DAT") == 121 + total);

  ravinelo::NameTable back;
  Check(FatalErrorOf([&] { ravinelo::LoadNameFile(back, 1); }) == 0);
  for (int slot = 0; slot < ravinelo::kNamesPerAlternative; ++slot) {
    Check(back.Get(1, slot) == names[slot]);
  }
  return 0;
}

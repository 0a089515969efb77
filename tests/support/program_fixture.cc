/*
 * Writes the files the program reads, then runs it on the fixture's pc and host, turning a script
 * that runs out into an empty result.
 */
#include "support/program_fixture.h"

#include "app/editor.h"

namespace ravinelo::testing {

void ProgramTest::SetUp() {
  std::string palette;
  for (int i = 0; i < 768; ++i) palette += "0\r\n";
  WriteBytes("ravinelo.pal", palette);
  // The words are low byte first: segment 0xA000, offset 0, length 0xFA00 = 64000, matching the
  // pixels appended.
  std::string picture = {'\xFD', '\x00', '\xA0', '\x00',
                         '\x00', '\x00', '\xFA'};
  picture.append(64000, '\x01');
  WriteBytes("ravinelo.kuv", picture);
  const char* prefixes[] = {"Junttila", "Vermo", "Monaco"};
  for (int a = 0; a < 3; ++a) {
    initial_names[a] = NumberedNames(prefixes[a]);
    WriteBytes("HORSES" + std::to_string(a + 1) + ".DAT",
               OneLineRecord(initial_names[a]));
  }
}

std::optional<int> ProgramTest::Run() {
  try {
    outcome = RunRavinelo(pc, host, installed_picture_dir);
    return outcome.exit_status;
  } catch (const ScriptExhausted&) {
    // The assignment was not reached, so outcome keeps its earlier value.
    return std::nullopt;
  }
}

}  // namespace ravinelo::testing

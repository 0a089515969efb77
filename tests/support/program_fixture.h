// Runs the whole program under the scripted host in a temporary working
// directory that holds the title picture and the name files.
#ifndef RAVINELO_TESTS_SUPPORT_PROGRAM_FIXTURE_H_
#define RAVINELO_TESTS_SUPPORT_PROGRAM_FIXTURE_H_

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "runtime/program_end.h"
#include "support/name_records.h"
#include "support/scratch_dir.h"
#include "tests/support/scripted_host.h"

namespace ravinelo::testing {

class ProgramTest : public ::testing::Test {
 protected:
  // Writes a black title picture and three name files of numbered names
  // ("Junttila 1" ..., "Vermo 1" ..., "Monaco 1" ...).
  void SetUp() override;

  // Runs the program with the script given to `host`, the installed title
  // picture looked for in `installed_picture_dir`. Returns the exit status,
  // or nullopt when the script ran out while the program waited; the whole
  // outcome is left in `outcome`.
  std::optional<int> Run();

  // Adds the key that dismisses the title picture.
  void DismissTitle() { host.Add(keys::Char(' ')); }

  ScratchDir dir;
  Pc pc;
  ScriptedHost host;
  std::array<std::vector<std::string>, 3> initial_names;
  std::string installed_picture_dir;
  RunOutcome outcome;
};

}  // namespace ravinelo::testing

#endif  // RAVINELO_TESTS_SUPPORT_PROGRAM_FIXTURE_H_

// What every program of the package prints for --version, and writing
// --help and --version to standard output with the failure reported.
#ifndef RAVINELO_APP_PROGRAM_INFO_H_
#define RAVINELO_APP_PROGRAM_INFO_H_

#include <string>
#include <string_view>

namespace ravinelo {

// The GNU form: "NAME VERSION", then the copyright, licence and warranty
// lines. `name` is the program's name, with the package in parentheses for
// a program beside the editor ("ravinelo-picture (Ravinelo)").
std::string VersionText(std::string_view name, std::string_view version);

// Writes `text` to standard output. 0 when all of it went out, else 1 after
// "PROGRAM: write error: REASON" on standard error (a full disk, a closed
// or broken standard output): the exit status of --help and --version.
int PrintToStdout(std::string_view program, std::string_view text);

}  // namespace ravinelo

#endif  // RAVINELO_APP_PROGRAM_INFO_H_

// The closing sequence that ends every run: the report and key wait of a
// fatal error, "*Break*" and the key wait of the break stop, nothing more for
// the normal end; then the display and the terminal are given back.
#ifndef RAVINELO_RUNTIME_PROGRAM_END_H_
#define RAVINELO_RUNTIME_PROGRAM_END_H_

#include <functional>
#include <string>
#include <vector>

#include "runtime/stops.h"
#include "runtime/text_console.h"

namespace ravinelo {

inline constexpr int kExitFatalError = 1;

// The report line of a fatal error: message, " in module RAVINELO at
// address " and the location.
std::string ReportLine(int error_number, const FailureLocation& location);

// How a run ended.
struct RunOutcome {
  // 0 for the normal end and the break stop, 1 for a fatal error, 128 +
  // signal for SIGHUP and SIGTERM (also when they end the key wait of a
  // fatal error).
  int exit_status = 0;
  // After a fatal error of a file: "<file>: <reason>", the reason in the
  // system's words (strerror) where it gave one, else the error's message;
  // also when a signal ended its key wait. Empty otherwise.
  std::string failure;
  // One line for each file of which a save kept another program's version:
  // which file and where that version is.
  std::vector<std::string> kept_versions;
  // Where the names typed and not saved were kept (or why they could not
  // be), when a failed save or a signal ended the run; empty otherwise.
  std::string unsaved_names;
};

// "<file>: <reason>" for a fatal error of a file, as RunOutcome has it.
std::string FailureDescription(const Stop& stop);

// Records the start mode, runs `program` until a stop ends it (returning from
// it counts as the normal end), then runs that stop's closing sequence.
RunOutcome RunUntilStop(TextConsole& console,
                        const std::function<void()>& program);

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_PROGRAM_END_H_

// The closing sequence that ends every run: the report and key wait of a
// fatal error, "*Break*" and the key wait of the break stop, nothing more for
// the normal end; then the display and the terminal are given back.
#ifndef RAVINELO_PLATFORM_PROGRAM_END_H_
#define RAVINELO_PLATFORM_PROGRAM_END_H_

#include <functional>
#include <string>

#include "platform/stops.h"
#include "platform/text_console.h"

namespace ravinelo {

inline constexpr int kExitFatalError = 1;

// The report line of a fatal error: message, " in module RAVINELO at
// address " and the location.
std::string ReportLine(int error_number, const FailureLocation& location);

// Records the start mode, runs `program` until a stop ends it (returning from
// it counts as the normal end), then runs that stop's closing sequence.
// Returns the process's exit status: 0 for the normal end and the break stop,
// 1 for a fatal error, 128 + signal for SIGHUP and SIGTERM.
int RunUntilStop(TextConsole& console, const std::function<void()>& program);

}  // namespace ravinelo

#endif  // RAVINELO_PLATFORM_PROGRAM_END_H_

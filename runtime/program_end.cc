#include "runtime/program_end.h"

#include <chrono>
#include <cstring>

#include "runtime/display.h"

namespace ravinelo {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::chrono::milliseconds kPauseBeforeKeyWait{250};

// Drops every key typed so far, including what the host still holds.
void DiscardKeys(TextConsole& console) {
  console.host().WaitInput(console.pc(), std::chrono::milliseconds(0));
  console.pc().keys.Clear();
}

// "Hit any key to return to system": pause, drop typed keys, wait for one.
// Skipped when standard input or output is not the console.
void KeyWait(TextConsole& console) {
  Host& host = console.host();
  if (!host.StdinIsConsole() || !host.StdoutIsConsole()) return;
  console.WriteStandardOutput(kLineEnd);
  console.WriteStandardOutput("Hit any key to return to system");
  // The prompt shows once the wait begins, so that a key pressed after it
  // appeared is never one of those discarded.
  host.Sleep(kPauseBeforeKeyWait);
  DiscardKeys(console);
  Pc& pc = console.pc();
  while (pc.keys.Empty()) host.WaitInput(pc, std::nullopt);
  pc.keys.Pop();
  console.WriteStandardOutput(kLineEnd);
}

// Runs the closing sequence of `stop` up to the display's return; returns
// the line to repeat on the terminal once it is given back, if any.
std::string CloseForStop(TextConsole& console, const Stop& stop) {
  switch (stop.kind) {
    case StopKind::kNormalEnd:
      return {};
    case StopKind::kBreak:
      DiscardKeys(console);
      console.WriteStandardOutput("*Break*");
      KeyWait(console);
      return {};
    case StopKind::kFatalError: {
      const std::string line = ReportLine(stop.error_number, stop.location);
      console.WriteStandardOutput(std::string(kLineEnd) + line +
                                  std::string(kLineEnd));
      KeyWait(console);
      return console.host().StdoutIsConsole() ? line : std::string();
    }
  }
  return {};
}

}  // namespace

std::string ReportLine(int error_number, const FailureLocation& location) {
  return std::string(ErrorMessage(error_number)) + " in module RAVINELO" +
         " at address " + location.ToString();
}

std::string FailureDescription(const Stop& stop) {
  if (stop.kind != StopKind::kFatalError || stop.file.empty()) return {};
  return stop.file + ": " +
         (stop.system_error != 0
              ? std::string(std::strerror(stop.system_error))
              : std::string(ErrorMessage(stop.error_number)));
}

RunOutcome RunUntilStop(TextConsole& console,
                        const std::function<void()>& program) {
  Pc& pc = console.pc();
  Host& host = console.host();
  RecordStartMode(pc);
  RunOutcome outcome;
  std::string repeat_line;
  try {
    try {
      program();
      EndProgram();
    } catch (const Stop& stop) {
      outcome.failure = FailureDescription(stop);
      repeat_line = CloseForStop(console, stop);
      outcome.exit_status =
          stop.kind == StopKind::kFatalError ? kExitFatalError : 0;
    }
  } catch (const SignalStop& signal) {
    // SIGHUP or SIGTERM: end at once, nothing saved, no report.
    repeat_line.clear();
    outcome.failure.clear();
    outcome.exit_status = 128 + signal.signal_number;
  }
  RestoreStartMode(pc);
  host.Restore();
  // Leaving the alternate screen takes the report with it: repeat it in the
  // shell so that it stays readable.
  if (!repeat_line.empty()) host.WriteStdout(repeat_line + "\n");
  return outcome;
}

}  // namespace ravinelo

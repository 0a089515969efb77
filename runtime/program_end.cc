#include "runtime/program_end.h"

#include <chrono>
#include <cstring>

#include "runtime/display.h"
#include "runtime/file_versions.h"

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

// Runs the closing sequence of `stop` up to the display's return. The line
// to repeat on the terminal once it is given back goes to `repeat_line` as
// soon as it is on the screen, so that an end by a signal at the key wait
// still repeats it.
void CloseForStop(TextConsole& console, const Stop& stop,
                  std::string& repeat_line) {
  switch (stop.kind) {
    case StopKind::kNormalEnd:
      return;
    case StopKind::kBreak:
      DiscardKeys(console);
      console.WriteStandardOutput("*Break*");
      KeyWait(console);
      return;
    case StopKind::kFatalError: {
      const std::string line = ReportLine(stop.error_number, stop.location);
      console.WriteStandardOutput(std::string(kLineEnd) + line +
                                  std::string(kLineEnd));
      if (console.host().StdoutIsConsole()) repeat_line = line;
      KeyWait(console);
      return;
    }
  }
}

}  // namespace

std::string ReportLine(int error_number, const FailureLocation& location) {
  return std::string(ErrorMessage(error_number)) + " in module RAVINELO" +
         " at address " + location.ToString();
}

std::string FailureDescription(const Stop& stop) {
  if (stop.kind != StopKind::kFatalError || stop.file.empty()) return {};
  if (!stop.reason.empty()) return stop.file + ": " + stop.reason;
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
      outcome.exit_status =
          stop.kind == StopKind::kFatalError ? kExitFatalError : 0;
      CloseForStop(console, stop, repeat_line);
    }
  } catch (const SignalStop& signal) {
    // SIGHUP or SIGTERM (a closed window): the end at once, nothing saved. A
    // failure already reported on the screen is still repeated in the shell.
    outcome.exit_status = 128 + signal.signal_number;
  }
  outcome.kept_versions = KeptVersionNotes();
  RestoreStartMode(pc);
  host.Restore();
  // Leaving the alternate screen takes the report with it: repeat it in the
  // shell so that it stays readable.
  if (!repeat_line.empty()) host.WriteStdout(repeat_line + "\n");
  return outcome;
}

}  // namespace ravinelo

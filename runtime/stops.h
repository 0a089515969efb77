// The three ways the program ends: the fatal error stop, the normal end and
// the break stop. Each is raised as a Stop that unwinds to the top of the
// program, where the closing sequence runs; library code never exits.
#ifndef RAVINELO_RUNTIME_STOPS_H_
#define RAVINELO_RUNTIME_STOPS_H_

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace ravinelo {

// Error numbers raised by the program.
namespace error {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kDeviceFault = 25;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace error

// The message of an error number, "Unprintable error" for a number without one.
std::string_view ErrorMessage(int error_number);

// Where a failing operation was called: two 16-bit values, the same in every
// run of the same build. Operations that can fail take a std::source_location
// defaulted at their caller, so the location names the call site.
struct FailureLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  static FailureLocation From(const std::source_location& where);
  // "XXXX:XXXX", upper-case hexadecimal.
  std::string ToString() const;
  bool operator==(const FailureLocation&) const = default;
};

enum class StopKind { kNormalEnd, kFatalError, kBreak };

struct Stop {
  StopKind kind = StopKind::kNormalEnd;
  int error_number = 0;  // kFatalError only
  FailureLocation location;
  // A failure of a file: its name, and the errno the system gave (0 when
  // the fault lies in what the file holds).
  std::string file;
  int system_error = 0;
  // Why the file was refused, where neither the system nor the error's
  // message says it; empty otherwise.
  std::string reason;
};

// Raises the fatal error stop for `error_number` at `where`.
[[noreturn]] void FatalError(
    int error_number,
    const std::source_location& where = std::source_location::current());

// Raises the fatal error stop for a failure of the file `file`, with the
// errno `system_error` that the system reported, or 0.
[[noreturn]] void FatalFileError(
    int error_number, std::string_view file, int system_error,
    const std::source_location& where = std::source_location::current());

// FatalFileError with the words `reason` saying why `file` was refused.
[[noreturn]] void FatalFileRefusal(
    int error_number, std::string_view file, std::string_view reason,
    const std::source_location& where = std::source_location::current());

// Raises the normal end.
[[noreturn]] void EndProgram();

// Raises the break stop (Ctrl+C or Ctrl+Break while a reply is typed).
[[noreturn]] void BreakStop();

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_STOPS_H_

/*
 * Builds the Stop that ends a run and throws it, together with the message table and the location
 * code its report needs. FatalError goes through FatalFileError with an empty file name, and both
 * file variants let FatalStopOn fill the shared fields before they add an errno or a reason.
 * RunUntilStop catches the Stop, so code in between must let it pass.
 */
#include "runtime/stops.h"

#include <array>
#include <cstdio>
#include <utility>

namespace ravinelo {
namespace {

// A new entry needs the array size raised as well; a number left out gets the fallback text of
// ErrorMessage.
constexpr std::array<std::pair<int, std::string_view>, 18> kErrorMessages = {{
    {error::kIllegalFunctionCall, "Illegal function call"},
    {error::kOverflow, "Overflow"},
    {error::kOutOfMemory, "Out of memory"},
    {error::kTypeMismatch, "Type mismatch"},
    {error::kOutOfStringSpace, "Out of string space"},
    {error::kDeviceFault, "Device fault"},
    {error::kFileNotFound, "File not found"},
    {error::kBadFileMode, "Bad file mode"},
    {error::kDeviceIoError, "Device I/O error"},
    {error::kDiskFull, "Disk full"},
    {error::kInputPastEnd, "Input past end of file"},
    {error::kTooManyFiles, "Too many files"},
    {error::kDeviceUnavailable, "Device unavailable"},
    {error::kPermissionDenied, "Permission denied"},
    {error::kDiskNotReady, "Disk not ready"},
    {error::kDiskMediaError, "Disk-media error"},
    {error::kPathFileAccessError, "Path/File access error"},
    {error::kPathNotFound, "Path not found"},
}};

// FNV-1a over the source file's base name, so the location does not depend
// on where the tree was built.
std::uint16_t FileHash(std::string_view path) {
  // Files with the same base name, such as a/x.cc and b/x.cc, therefore share a segment.
  const auto slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // Folds the upper half into the lower, so that the 16 bits kept draw on the whole hash.
  return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

}  // namespace

std::string_view ErrorMessage(int error_number) {
  for (const auto& [number, message] : kErrorMessages) {
    if (number == error_number) return message;
  }
  return "Unprintable error";
}

FailureLocation FailureLocation::From(const std::source_location& where) {
  return {FileHash(where.file_name()),
          static_cast<std::uint16_t>(where.line())};
}

std::string FailureLocation::ToString() const {
  // Nine characters, as in 00FF:012C, and the terminating NUL.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
  return text;
}

void FatalError(int error_number, const std::source_location& where) {
  FatalFileError(error_number, {}, 0, where);
}

namespace {

Stop FatalStopOn(int error_number, std::string_view file,
                 const std::source_location& where) {
  Stop stop;
  stop.kind = StopKind::kFatalError;
  stop.error_number = error_number;
  stop.location = FailureLocation::From(where);
  // Copied into the Stop's own string, since the viewed bytes may be gone once the stack has
  // unwound.
  stop.file = file;
  return stop;
}

}  // namespace

void FatalFileError(int error_number, std::string_view file, int system_error,
                    const std::source_location& where) {
  Stop stop = FatalStopOn(error_number, file, where);
  stop.system_error = system_error;
  throw stop;
}

void FatalFileRefusal(int error_number, std::string_view file,
                      std::string_view reason,
                      const std::source_location& where) {
  Stop stop = FatalStopOn(error_number, file, where);
  stop.reason = reason;
  throw stop;
}

// RunUntilStop calls this when the program returns, so a plain return and an explicit end take the
// same path.
void EndProgram() {
  Stop stop;
  stop.kind = StopKind::kNormalEnd;
  throw stop;
}

void BreakStop() {
  Stop stop;
  stop.kind = StopKind::kBreak;
  throw stop;
}

}  // namespace ravinelo

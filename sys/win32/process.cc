#include "sys/process.h"

#include <windows.h>

#include "sys/win32/errors.h"
#include "sys/win32/text.h"

namespace ravinelo {

// The control handler only notes an end (sys/win32/signals.cc), so nothing
// needs holding off: an end noted meanwhile is taken at the next wait.
struct EndSignalsHeld::Previous {};

ProcessId CurrentProcessId() { return GetCurrentProcessId(); }

bool EnterFolder(const std::string& path) {
  return SetCurrentDirectoryW(WideFromUtf8(path).c_str()) ||
         FailWithLastError();
}

// A write to a pipe that nobody reads fails on Windows (ERROR_NO_DATA), and
// there is no file-size signal: nothing to change.
void IgnoreBrokenPipes() {}

void IgnoreFileSizeLimit() {}

EndSignalsHeld::EndSignalsHeld() = default;

EndSignalsHeld::~EndSignalsHeld() = default;

}  // namespace ravinelo

#include "sys/process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "sys/win32/errors.h"
#include "sys/win32/text.h"

namespace ravinelo {

namespace {

// The standard streams carry the program's bytes as they are (CR LF only
// where the program writes it), and the console shows them as the UTF-8
// they are, from the program's start to its end. Set up when the program
// starts, as this file is linked into every program that names a process
// piece.
UINT g_found_output_code_page = 0;

void GiveBackCodePage() {
  if (g_found_output_code_page != 0) {
    SetConsoleOutputCP(g_found_output_code_page);
  }
}

[[maybe_unused]] const bool kStreamsSetUp = [] {
  for (int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
  g_found_output_code_page = GetConsoleOutputCP();
  if (g_found_output_code_page != 0 && SetConsoleOutputCP(CP_UTF8)) {
    std::atexit(GiveBackCodePage);
  }
  return true;
}();

}  // namespace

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

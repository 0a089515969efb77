#include "hosts/window/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "pc/shell_text.h"
#include "sys/write_all.h"

namespace ravinelo {
namespace {

XErrorHandler g_previous = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
    return 0;
  }
  return g_previous != nullptr ? g_previous(display, error) : 0;
}

int OnLostDisplay(Display* display) {
  const int error = errno;
  std::string line = "ravinelo: the display closed: ";
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  line += "the connection to the X server";
  if (name != nullptr && *name != '\0') line += std::string(" ") + name;
  line += " was lost";
  if (error != 0 && error != EAGAIN) {
    line += std::string(" (") + std::strerror(error) + ")";
  }
  // The display's name comes from DISPLAY: shown escaped.
  WriteAll(STDERR_FILENO, ShellLine(line));
  // At once: Xlib may not be called again, and the handlers that exit()
  // would run call it.
  _exit(1);
}

}  // namespace

void ReportLostDisplayInOneLine() { XSetIOErrorHandler(OnLostDisplay); }

void IgnoreMessagesToClosedWindows() {
  const XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) g_previous = previous;
}

}  // namespace ravinelo

/*
 * Installs two process-wide Xlib handlers, one for protocol errors and one for a lost connection.
 * OnXError swallows a single kind of error and passes the others to the handler saved in
 * g_previous. OnLostDisplay writes one line to standard error and ends the process without
 * returning.
 */
#include "hosts/window/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "pc/shell_text.h"
#include "sys/messages.h"
#include "sys/write_all.h"

namespace ravinelo {
namespace {

XErrorHandler g_previous = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  // Both must match: a BadWindow from another request still reaches the previous handler.
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
    return 0;
  }
  return g_previous != nullptr ? g_previous(display, error) : 0;
}

int OnLostDisplay(Display* display) {
  // Saved first, since the calls below may change errno.
  const int error = errno;
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  const std::string_view server = name != nullptr ? name : "";
  // With 0 or EAGAIN the line is written without a reason.
  const bool why = error != 0 && error != EAGAIN;
  const std::string_view reason = why ? std::strerror(error) : "";
  std::string line;
  if (server.empty()) {
    line = why ? Message(
                     "ravinelo: the display closed: the connection to the X "
                     "server was lost ({1})",
                     {reason})
               : Message(
                     "ravinelo: the display closed: the connection to the X "
                     "server was lost");
  } else {
    line = why ? Message(
                     "ravinelo: the display closed: the connection to the X "
                     "server {1} was lost ({2})",
                     {server, reason})
               : Message(
                     "ravinelo: the display closed: the connection to the X "
                     "server {1} was lost",
                     {server});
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
  // A second call gets OnXError itself back as the previous handler; storing that would make it
  // call itself without end.
  if (previous != OnXError) g_previous = previous;
}

}  // namespace ravinelo

#include "hosts/window/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace ravinelo {
namespace {

XErrorHandler g_previous = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
    return 0;
  }
  return g_previous != nullptr ? g_previous(display, error) : 0;
}

}  // namespace

void IgnoreMessagesToClosedWindows() {
  const XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) g_previous = previous;
}

}  // namespace ravinelo

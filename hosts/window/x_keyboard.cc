/*
 * Looks up an X11 key press again through Xlib, with the Control bit cleared in a copy of the
 * event.
 */
#include "hosts/window/x_keyboard.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ravinelo {

std::optional<char32_t> CharacterWithoutCtrl(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return std::nullopt;
  const XEvent& event = message.msg.x11.event;
  if (event.type != KeyPress || (event.xkey.state & ControlMask) == 0) {
    return std::nullopt;
  }
  XKeyEvent key = event.xkey;
  key.state &= ~ControlMask;
  char text[8] = {};
  KeySym keysym = 0;
  const int length = XLookupString(&key, text, sizeof text, &keysym, nullptr);
  // A Latin-1 byte such as 0xE4 fails one bound or the other, whether char is signed (-28) or
  // unsigned (228).
  if (length != 1 || text[0] < 0x20 || text[0] >= 0x7F) return std::nullopt;
  return static_cast<char32_t>(text[0]);
}

}  // namespace ravinelo

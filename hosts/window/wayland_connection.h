// What the window takes from SDL's connection to a Wayland compositor
// itself: the keyboard's layout, for the characters of key presses with
// Ctrl held (Ctrl+AltGr+9 is Ctrl+] on the Finnish layout, which SDL's key,
// the unshifted '9', does not tell), and a lost connection told in one
// line, as a lost X server is.
#ifndef RAVINELO_HOSTS_WINDOW_WAYLAND_CONNECTION_H_
#define RAVINELO_HOSTS_WINDOW_WAYLAND_CONNECTION_H_

#include <SDL.h>

#include <deque>
#include <memory>
#include <optional>

namespace ravinelo {

class WaylandKeyboard {
 public:
  // The keyboard of the compositor that `window` is on, or null where the
  // window is not on Wayland or the compositor gives no keyboard.
  static std::unique_ptr<WaylandKeyboard> Open(SDL_Window* window);
  ~WaylandKeyboard();
  WaylandKeyboard(const WaylandKeyboard&) = delete;
  WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

  // For the key press of an SDL key event (a repeat takes the press it
  // repeats): the printable ASCII character that the layout gives the key
  // without Ctrl and with every other modifier held (Shift, AltGr), where
  // Ctrl was held; nullopt otherwise.
  std::optional<char32_t> CharacterWithoutCtrl(bool repeat);

  struct Connection;

 private:
  explicit WaylandKeyboard(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection_;
  std::optional<char32_t> last_;
};

// When `window` is on a Wayland compositor whose connection is broken:
// writes "ravinelo: the display closed: the connection to the Wayland
// compositor NAME was lost (REASON)" on standard error and ends the
// process with status 1, as for a lost X server. Returns otherwise.
void EndIfCompositorLost(SDL_Window* window);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOW_WAYLAND_CONNECTION_H_

/*
 * Listens to the keyboard a second time over SDL's own Wayland connection, and ends the process
 * when that connection is lost. Open starts a chain of listeners in which the registry yields the
 * seat, the seat its keyboard, and the keyboard its keymap. From then on the callbacks keep an xkb
 * state current and queue one entry per key press, and CharacterWithoutCtrl takes one entry per
 * SDL key press. The two sides stay matched only while every SDL key press makes that call, in
 * order. EndIfCompositorLost stands apart and shares only the lookup of the display.
 */
#include "hosts/window/wayland_connection.h"

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "pc/shell_text.h"
#include "sys/messages.h"
#include "sys/write_all.h"

namespace ravinelo {
namespace {

// The compositor's display of `window`, or null off Wayland.
wl_display* DisplayOf(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  SDL_SysWMinfo info;
  // SDL requires the caller's version to be filled in before the call, and refuses the request
  // otherwise.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_WAYLAND) {
    return nullptr;
  }
  return info.info.wl.display;
}

// The most key presses kept between two looks: more than can come between
// two events of SDL's.
constexpr std::size_t kMostPresses = 64;

}  // namespace

// A keyboard of the window's seat of our own, on an event queue of our
// own, so that SDL's handling of its keyboard is not touched: it gets the
// same keymap, modifiers and presses as SDL's.
struct WaylandKeyboard::Connection {
  // Borrowed from SDL: the destructor leaves it connected, and it must outlive this object, whose
  // proxies belong to it.
  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  // Null until a keymap has been taken, so its users check it first.
  xkb_state* state = nullptr;
  // For each press not yet taken, its character without Ctrl (or none).
  std::deque<std::optional<char32_t>> presses;

  // Open can give up halfway, so each member may still be null. The queue goes after the proxies
  // that are attached to it.
  ~Connection() {
    if (state != nullptr) xkb_state_unref(state);
    if (keymap != nullptr) xkb_keymap_unref(keymap);
    if (context != nullptr) xkb_context_unref(context);
    if (keyboard != nullptr) wl_keyboard_destroy(keyboard);
    if (seat != nullptr) wl_seat_destroy(seat);
    if (registry != nullptr) wl_registry_destroy(registry);
    if (queue != nullptr) wl_event_queue_destroy(queue);
  }

  void TakeKeymap(std::uint32_t format, int fd, std::uint32_t size) {
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
      void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (text != MAP_FAILED) {
        // The length stops at the terminating null, or at `size` where there is none. The compiled
        // keymap keeps nothing of the text, so the mapping can go right after.
        xkb_keymap* taken = xkb_keymap_new_from_buffer(
            context, static_cast<const char*>(text),
            strnlen(static_cast<const char*>(text), size),
            XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        munmap(text, size);
        // A keymap that does not compile leaves the previous one and its state in use. A new state
        // starts with no modifiers held until the next modifiers event.
        if (taken != nullptr) {
          if (state != nullptr) xkb_state_unref(state);
          if (keymap != nullptr) xkb_keymap_unref(keymap);
          keymap = taken;
          state = xkb_state_new(keymap);
        }
      }
    }
    // The descriptor is ours once the event arrives, so it is closed on every path, including for
    // a format that is not read.
    close(fd);
  }

  // Queues an entry for every press, an empty one where Ctrl is not held or the key gives no
  // printable ASCII, because the entries are matched to SDL's presses by order alone.
  void TakePress(std::uint32_t key) {
    std::optional<char32_t> character;
    // The name lookup gives -1 for a keymap without Ctrl; asking for more than 0 rules that out
    // too, so the index shifted by below is a real one.
    if (state != nullptr &&
        xkb_state_mod_name_is_active(state, XKB_MOD_NAME_CTRL,
                                     XKB_STATE_MODS_EFFECTIVE) > 0) {
      // The same state but for Ctrl.
      const xkb_mod_mask_t ctrl = xkb_mod_mask_t{1} << xkb_keymap_mod_get_index(
                                      keymap, XKB_MOD_NAME_CTRL);
      // A second state is used because xkb turns characters into control codes while Ctrl is
      // active, and because the live state must go on mirroring the compositor's modifiers. The
      // effective layout is passed as the locked one, which selects the same layout.
      xkb_state* without = xkb_state_new(keymap);
      if (without != nullptr) {
        xkb_state_update_mask(
            without,
            xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED) & ~ctrl,
            xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED) & ~ctrl,
            xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED) & ~ctrl, 0,
            0, xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
        // Wayland's key codes are the kernel's; xkb's are 8 more.
        const std::uint32_t cp = xkb_state_key_get_utf32(without, key + 8);
        xkb_state_unref(without);
        if (cp >= 0x20 && cp < 0x7F) character = cp;
      }
    }
    // When full, the oldest press is dropped, which bounds the queue if nobody takes from it.
    if (presses.size() == kMostPresses) presses.pop_front();
    presses.push_back(character);
  }
};

namespace {

using Connection = WaylandKeyboard::Connection;

void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, int fd,
              std::uint32_t size) {
  static_cast<Connection*>(data)->TakeKeymap(format, fd, size);
}
// The events that are not needed still get a function, since libwayland aborts on an event whose
// listener entry is null.
void OnEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void OnLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void OnKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t,
           std::uint32_t key, std::uint32_t state) {
  // Releases are not queued. Wayland leaves repeating a held key to the client, so a held key
  // gives one entry here however often SDL repeats it.
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
    static_cast<Connection*>(data)->TakePress(key);
  }
}
void OnModifiers(void* data, wl_keyboard*, std::uint32_t,
                 std::uint32_t depressed, std::uint32_t latched,
                 std::uint32_t locked, std::uint32_t group) {
  auto* connection = static_cast<Connection*>(data);
  // Modifiers sent before a usable keymap have no state to go into and are dropped.
  if (connection->state != nullptr) {
    xkb_state_update_mask(connection->state, depressed, latched, locked, 0, 0,
                          group);
  }
}
void OnRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener kKeyboardListener = {
    OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

void OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  auto* connection = static_cast<Connection*>(data);
  // Capabilities may be announced more than once; the check keeps a second keyboard from being
  // made, which would queue each press twice.
  if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 &&
      connection->keyboard == nullptr) {
    connection->keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(connection->keyboard, &kKeyboardListener,
                             connection);
  }
}
void OnSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
              const char* interface, std::uint32_t version) {
  auto* connection = static_cast<Connection*>(data);
  // Only the first seat announced is used.
  if (connection->seat == nullptr &&
      std::strcmp(interface, wl_seat_interface.name) == 0) {
    // Version 4 has the repeat information that the listener above takes.
    const std::uint32_t wanted = version < 4 ? version : 4;
    connection->seat = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, wanted));
    wl_seat_add_listener(connection->seat, &kSeatListener, connection);
  }
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

std::unique_ptr<WaylandKeyboard> WaylandKeyboard::Open(SDL_Window* window) {
  wl_display* display = DisplayOf(window);
  if (display == nullptr) return nullptr;
  auto connection = std::make_unique<Connection>();
  connection->display = display;
  connection->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  connection->queue = wl_display_create_queue(display);
  if (connection->context == nullptr || connection->queue == nullptr) {
    return nullptr;
  }
  connection->registry = wl_display_get_registry(display);
  // Done before the first round trip reads any answer, so that the registry's events land in this
  // queue and not in the one SDL dispatches.
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(connection->registry),
                     connection->queue);
  // The listeners keep this raw pointer. Moving the unique_ptr later does not move the Connection
  // itself, so the pointer stays good.
  wl_registry_add_listener(connection->registry, &kRegistryListener,
                           connection.get());
  // The seat, then its keyboard, then the keymap: each answer comes in
  // the round trip after its request. Objects made from a proxy of this
  // queue stay on it.
  for (int trip = 0; trip < 3; ++trip) {
    if (wl_display_roundtrip_queue(display, connection->queue) < 0) {
      return nullptr;
    }
  }
  if (connection->keyboard == nullptr) return nullptr;
  // The constructor is private, which rules out make_unique.
  return std::unique_ptr<WaylandKeyboard>(
      new WaylandKeyboard(std::move(connection)));
}

WaylandKeyboard::WaylandKeyboard(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

// Defined here because the header only declares Connection, and deleting one needs its full
// definition.
WaylandKeyboard::~WaylandKeyboard() = default;

std::optional<char32_t> WaylandKeyboard::CharacterWithoutCtrl(bool repeat) {
  // SDL has read the compositor's events by now: those for this queue
  // wait in it.
  wl_display_dispatch_queue_pending(connection_->display, connection_->queue);
  // A repeat has no entry of its own, so it gets the answer of the press before it and takes
  // nothing from the queue.
  if (repeat) return last_;
  // Clearing last_ as well keeps the repeats of this press from giving an older key's character.
  if (connection_->presses.empty()) return last_ = std::nullopt;
  last_ = connection_->presses.front();
  connection_->presses.pop_front();
  return last_;
}

void EndIfCompositorLost(SDL_Window* window) {
  wl_display* display = DisplayOf(window);
  if (display == nullptr) return;
  // This stays 0 while the connection works; once set, the error is fatal and the connection
  // cannot be used again.
  const int error = wl_display_get_error(display);
  if (error == 0) return;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const std::string_view compositor = name != nullptr ? name : "";
  const bool why = error != EAGAIN;
  const std::string_view reason = why ? std::strerror(error) : "";
  std::string line;
  if (compositor.empty()) {
    line = why ? Message(
                     "ravinelo: the display closed: the connection to the "
                     "Wayland compositor was lost ({1})",
                     {reason})
               : Message(
                     "ravinelo: the display closed: the connection to the "
                     "Wayland compositor was lost");
  } else {
    // The placeholders count from 1 in each text, so {1} is the compositor here but the reason in
    // the form without a name.
    line = why ? Message(
                     "ravinelo: the display closed: the connection to the "
                     "Wayland compositor {1} was lost ({2})",
                     {compositor, reason})
               : Message(
                     "ravinelo: the display closed: the connection to the "
                     "Wayland compositor {1} was lost",
                     {compositor});
  }
  // The compositor's name comes from WAYLAND_DISPLAY: shown escaped.
  WriteAll(STDERR_FILENO, ShellLine(line));
  // Ends at once, without destructors or exit handlers, so no cleanup tries to use the broken
  // connection.
  _exit(1);
}

}  // namespace ravinelo

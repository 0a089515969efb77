#include "hosts/window/window_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "hosts/window/quiet_stderr.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/x_errors.h"
#include "hosts/window/x_keyboard.h"
#include "sys/messages.h"
#include "sys/signals.h"
#include "sys/stuck_output.h"

namespace ravinelo {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The longest single wait for an event. Signals wake the wait at once
// (below); this only bounds how long a wait may take in the worst case.
constexpr milliseconds kLongestWait{10000};

// The room that a window's frame and a panel may take, in screen pixels,
// where the compositor does not tell the usable area (Wayland).
constexpr int kWaylandFrameRoom = 64;

// Waits for the signals' pipe and pushes an event for each wake-up, which
// ends the host's wait for events (SDL's own wait does not end for a
// signal); a byte on `stop_fd` ends it.
void WakeOnSignals(Uint32 event_type, int stop_fd) {
  pollfd fds[2] = {{SignalFd(), POLLIN, 0}, {stop_fd, POLLIN, 0}};
  while (true) {
    const int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) DrainSignalFd();
    SDL_Event event{};
    event.type = event_type;
    SDL_PushEvent(&event);
  }
}

// The window's first size: the largest of the monitor's 4:3 at one, two or
// three screen pixels for each of the text screen's 720 pixel columns that
// fits the desktop's usable area, so that every column of the text is
// drawn sharp.
SDL_Point FirstWindowSize(bool wayland) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    usable = {0, 0, kTextWidth, kTextWidth * 3 / 4};
  }
  if (wayland) {
    // A Wayland compositor tells only the whole output, and the window's
    // frame (drawn by libdecor) comes on top of the size asked for: room
    // is left for a title bar, its borders and a panel.
    usable.w -= kWaylandFrameRoom;
    usable.h -= 2 * kWaylandFrameRoom;
  }
  int scale = 3;
  while (scale > 1 && (kTextWidth * scale > usable.w ||
                       kTextWidth * scale * 3 / 4 > usable.h)) {
    --scale;
  }
  return {kTextWidth * scale, kTextWidth * scale * 3 / 4};
}

// The pixels of a 32-bit surface, for the painter and the scaler.
PixelImage ImageOf(SDL_Surface* surface) {
  return {surface->pixels, surface->w, surface->h, surface->pitch};
}

// The names of the displays that the environment gives, for a message.
std::string DisplayNames() {
  std::string names;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    if (!names.empty()) names += ", ";
    names += std::string(name) + "=" + value;
  }
  return names;
}

}  // namespace

bool HaveDisplay() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

WindowHost::WindowHost() : started_(Now()) {
  if (!HaveDisplay()) {
    throw std::runtime_error(
        Message("needs a desktop display for --window: DISPLAY and "
                "WAYLAND_DISPLAY are not set"));
  }
  OpenSignalPipe();
  // The program takes its own signals, as in the terminal; SDL would turn
  // them into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Before SDL starts: it puts back the handler it found when it ends,
  // which is when that error may come.
  IgnoreMessagesToClosedWindows();
  // Only the drivers of the displays that the environment names, Wayland's
  // first (natively, not through XWayland): SDL would otherwise fall back
  // to one that shows nothing (offscreen, dummy) and the program would run
  // unseen. SDL_VIDEODRIVER, where set, still decides.
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  const bool wayland = set("WAYLAND_DISPLAY");
  const bool x11 = set("DISPLAY");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && x11 ? "wayland,x11"
                                    : wayland      ? "wayland"
                                                   : "x11");
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      const std::string error = SDL_GetError();
      throw std::runtime_error(
          Message("cannot open a window on {1}: {2}", {DisplayNames(), error}));
    }
  }
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (driver == "x11") {
    // The window's surface is the X server's own (shared memory), not a
    // texture of a graphics driver, which may be a slow software one. On
    // Wayland a window has no surface of its own: SDL draws it through a
    // texture there.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ReportLostDisplayInOneLine();
    // The X events themselves, for the layout's characters under Ctrl.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  wayland_ = driver == "wayland";
  const SDL_Point size = FirstWindowSize(wayland_);
  {
    // libdecor's notes about its plugins, on Wayland.
    QuietStderr quiet;
    window_ = SDL_CreateWindow("Ravinelo", SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, size.x, size.y,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  }
  if (window_ != nullptr) {
    SDL_SetWindowMinimumSize(window_, 320, 240);
    SDL_ShowWindow(window_);
  }
  painted_ = SDL_CreateRGBSurfaceWithFormat(0, kTextWidth, kTextHeight, 32,
                                            SDL_PIXELFORMAT_ARGB8888);
  // A window without a surface to draw on would stay empty: on Wayland SDL
  // needs OpenGL (EGL) for it.
  if (window_ == nullptr || painted_ == nullptr ||
      SDL_GetWindowSurface(window_) == nullptr) {
    const std::string error = SDL_GetError();
    if (painted_ != nullptr) SDL_FreeSurface(painted_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error(
        Message("cannot open a window on {1}: {2}", {driver, error}));
  }
  SDL_FillRect(painted_, nullptr, 0xFF000000u);
  if (wayland_) wayland_keyboard_ = WaylandKeyboard::Open(window_);
  bell_ = std::make_unique<ravinelo::Bell>();
  SDL_StartTextInput();
  InstallSignalHandlers();
  if (pipe2(waker_stop_, O_CLOEXEC) == 0) {
    const Uint32 wake = SDL_RegisterEvents(1);
    signal_waker_ = std::thread(WakeOnSignals, wake, waker_stop_[0]);
  }
}

WindowHost::~WindowHost() {
  Restore();
  if (signal_waker_.joinable()) {
    const unsigned char end = 0;
    [[maybe_unused]] ssize_t ignored = write(waker_stop_[1], &end, 1);
    signal_waker_.join();
  }
  for (int fd : waker_stop_) {
    if (fd >= 0) close(fd);
  }
  RemoveSignalHandlers();
  bell_.reset();
  // Its objects are on SDL's connection, which ends below.
  wayland_keyboard_.reset();
  SDL_FreeSurface(painted_);
  SDL_FreeSurface(converted_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::chrono::steady_clock::time_point WindowHost::Now() const {
  return Clock::now();
}

// ---- Output ---------------------------------------------------------------

void WindowHost::Present(const Pc& pc) {
  // Once an end is asked for nothing more is drawn: the window is about to
  // close.
  if (restored_ || EndRequested() != 0) return;
  const BlinkPhase phase =
      BlinkPhaseAt(std::chrono::duration_cast<milliseconds>(Now() - started_));
  const PixelRows rows = redraw_ ? kAllRows : ChangedRows(shown_, pc, phase);
  if (rows.empty()) return;
  PaintDisplay(pc, phase, ImageOf(painted_), rows.first, rows.end);
  shown_.Take(pc, phase);
  shown_size_ = DisplaySize(pc);
  shown_blinks_ = Blinks(pc);
  Show(rows);
}

void WindowHost::Show(PixelRows rows) {
  if (redraw_) rows = kAllRows;
  redraw_ = false;
  if (restored_) return;
  // The window's own surface, drawn by the processor and shown as it is:
  // no graphics driver is needed, and a pass of the fade may appear part
  // of the way down the screen, as on the PC, which did not wait for the
  // retrace either.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  // A new surface (after a resize) holds nothing yet.
  if (surface != shown_surface_) rows = kAllRows;
  shown_surface_ = surface;
  const Uint32 format = surface->format->format;
  const bool direct =
      format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
  SDL_Surface* target = surface;
  if (!direct) {
    // Another layout: scaled beside it, then converted by SDL.
    if (converted_ == nullptr || converted_->w != surface->w ||
        converted_->h != surface->h) {
      SDL_FreeSurface(converted_);
      converted_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
      if (converted_ == nullptr) return;
    }
    target = converted_;
  }
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  const PixelRect drawn_pixels =
      scaler_.Draw(ImageOf(painted_), shown_size_.w, shown_size_.h,
                   ImageOf(target), rows.first, rows.end);
  SDL_Rect drawn{drawn_pixels.x, drawn_pixels.y, drawn_pixels.w,
                 drawn_pixels.h};
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (drawn.w <= 0 || drawn.h <= 0) return;
  if (!direct) SDL_BlitSurface(converted_, &drawn, surface, &drawn);
  // Only what was drawn goes to the screen: a typed character is a band of
  // one text row.
  SDL_UpdateWindowSurfaceRects(window_, &drawn, 1);
}

void WindowHost::Bell() {
  if (!restored_) bell_->Ring();
}

void WindowHost::WriteStdout(std::string_view bytes) {
  // A closed or failing standard output loses the rest.
  WriteOutput(STDOUT_FILENO, bytes);
}

void WindowHost::Restore() {
  if (restored_) return;
  restored_ = true;
  SDL_StopTextInput();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
}

// ---- Input ----------------------------------------------------------------

void WindowHost::Handle(const SDL_Event& event) {
  const bool after_key = std::exchange(key_took_text_, false);
  switch (event.type) {
    case SDL_QUIT:
      // SDL asks to quit when the compositor's connection breaks too.
      EndIfCompositorLost(window_);
      NoteEnd(SIGHUP);  // the window closed: the end a hang-up asks for
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          NoteEnd(SIGHUP);
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_TAKE_FOCUS:
          // On Wayland these come once the compositor has configured the
          // window: what was drawn before may not be shown.
          redraw_ = redraw_ || wayland_;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          redraw_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN: {
      const std::optional<char32_t> layout_character =
          wayland_keyboard_ != nullptr
              ? wayland_keyboard_->CharacterWithoutCtrl(event.key.repeat != 0)
              : std::exchange(layout_character_, std::nullopt);
      const WindowKey key =
          TranslateKeyDown(event.key.keysym, layout_character);
      key_took_text_ = key.kind == WindowKey::Kind::kKey;
      if (key.kind == WindowKey::Kind::kKey) {
        pending_keys_.push_back(key.key);
      } else if (key.kind == WindowKey::Kind::kFullScreen && !restored_) {
        full_screen_ = !full_screen_;
        SDL_SetWindowFullscreen(
            window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        redraw_ = true;
      }
      break;
    }
    case SDL_SYSWMEVENT:
      layout_character_ = CharacterWithoutCtrl(*event.syswm.msg);
      break;
    case SDL_TEXTINPUT:
      // SDL sends the character of a key press with Alt (and with Ctrl
      // where the layout gives one) as text as well: that press is a key.
      if (after_key) break;
      for (const KeyEvent& key : TranslateText(event.text.text)) {
        pending_keys_.push_back(key);
      }
      break;
    default:
      break;
  }
}

void WindowHost::Pump() {
  for (int n = TakeNotedSignals().breaks; n > 0; --n) {
    pending_keys_.push_back(KeyEvent{0, 0, true});
  }
  if (!restored_) {
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) Handle(event);
  }
  if (const int end = EndRequested(); end != 0) throw SignalStop{end};
}

void WindowHost::WaitEvent(milliseconds timeout) {
  if (restored_) {
    // No window left to wait on: only signals can come.
    SDL_Delay(static_cast<Uint32>(std::min(timeout, kLongestWait).count()));
    return;
  }
  SDL_Event event;
  const auto wait = std::clamp<milliseconds::rep>(
      std::min(timeout, kLongestWait).count(), 0, kLongestWait.count());
  if (SDL_WaitEventTimeout(&event, static_cast<int>(wait)) == 1) {
    Handle(event);
  }
}

void WindowHost::WaitInput(Pc& pc, std::optional<milliseconds> timeout) {
  Pump();
  if (pc.keys.TakeAll(pending_keys_) || (timeout && timeout->count() == 0)) {
    return;
  }
  const auto deadline = timeout ? Now() + *timeout : Clock::time_point{};
  while (true) {
    Present(pc);
    const auto now = Now();
    milliseconds wait = kLongestWait;
    if (timeout) {
      const auto left = std::chrono::ceil<milliseconds>(deadline - now);
      if (left.count() <= 0) return;
      wait = std::min(wait, left);
    }
    if (shown_blinks_) {
      wait = std::min(
          wait, UntilBlinkChange(
                    std::chrono::duration_cast<milliseconds>(now - started_)));
    }
    WaitEvent(wait);
    Pump();
    if (pc.keys.TakeAll(pending_keys_)) return;
  }
}

void WindowHost::Sleep(milliseconds duration) {
  const auto deadline = Now() + duration;
  while (true) {
    Pump();
    if (redraw_) Show({});
    const auto left = std::chrono::ceil<milliseconds>(deadline - Now());
    if (left.count() <= 0) return;
    WaitEvent(left);
  }
}

}  // namespace ravinelo

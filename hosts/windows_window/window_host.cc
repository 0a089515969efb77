#include "hosts/windows_window/window_host.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "hosts/windows_window/bell_wave.h"
#include "hosts/windows_window/window_keys.h"
#include "sys/messages.h"
#include "sys/signals.h"
#include "sys/win32/handles.h"
#include "sys/win32/signal_event.h"
#include "sys/win32/text.h"

namespace ravinelo {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The longest single wait for a message. Signals wake the wait at once;
// this only bounds how long a wait may take in the worst case.
constexpr milliseconds kLongestWait{10000};

constexpr wchar_t kClassName[] = L"Ravinelo";
constexpr wchar_t kTitle[] = L"Ravinelo";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// The smallest inside of the window, as the Linux window has it.
constexpr int kLeastWidth = 320;
constexpr int kLeastHeight = 240;

// The window's first inside: the largest of the monitor's 4:3 at one, two
// or three screen pixels for each of the text screen's 720 pixel columns
// whose window fits the desktop's work area, so that every column of the
// text is drawn sharp.
RECT FirstWindowRect() {
  RECT work{0, 0, kTextWidth, kTextWidth * 3 / 4};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  for (int scale = 3;; --scale) {
    RECT outer{0, 0, kTextWidth * scale, kTextWidth * scale * 3 / 4};
    AdjustWindowRectEx(&outer, kWindowStyle, FALSE, 0);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    if (scale == 1 ||
        (width <= work.right - work.left && height <= work.bottom - work.top)) {
      const int left =
          work.left + std::max<LONG>(0, (work.right - work.left - width) / 2);
      const int top =
          work.top + std::max<LONG>(0, (work.bottom - work.top - height) / 2);
      return {left, top, left + width, top + height};
    }
  }
}

// The message `english` for a failed Win32 call, with the system's own text
// as its value {1}.
std::string Failure(const char* english) {
  const DWORD error = GetLastError();
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason =
      length > 0 ? Utf8FromWide(std::wstring_view(text, length))
                 : Message("Windows error {1}", {std::to_string(error)});
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return Message(english, {reason});
}

}  // namespace

Win32WindowHost::Win32WindowHost()
    : painted_pixels_(static_cast<std::size_t>(kTextWidth) * kTextHeight,
                      kOpaqueBlack),
      painted_{painted_pixels_.data(), kTextWidth, kTextHeight, kTextWidth * 4},
      bell_wave_(BellWave()),
      started_(Now()) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = WindowProcedure;
  window_class.hInstance = instance;
  // The program's icon, where its resources have one.
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  window_class.hCursor =
      LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hbrBackground = nullptr;
  window_class.lpszClassName = kClassName;
  if (RegisterClassExW(&window_class) == 0 &&
      GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error(Failure(MessageText("cannot open a window: {1}")));
  }
  OpenSignalPipe();
  const RECT place = FirstWindowRect();
  window_ = CreateWindowExW(0, kClassName, kTitle, kWindowStyle, place.left,
                            place.top, place.right - place.left,
                            place.bottom - place.top, nullptr, nullptr,
                            instance, this);
  if (window_ == nullptr) {
    throw std::runtime_error(Failure(MessageText("cannot open a window: {1}")));
  }
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  InstallSignalHandlers();
}

Win32WindowHost::~Win32WindowHost() {
  Restore();
  RemoveSignalHandlers();
  PlaySoundW(nullptr, nullptr, 0);
  if (bitmap_dc_ != nullptr) {
    SelectObject(bitmap_dc_, first_bitmap_);
    DeleteDC(bitmap_dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

std::chrono::steady_clock::time_point Win32WindowHost::Now() const {
  return Clock::now();
}

// ---- The window's messages ------------------------------------------------

LRESULT CALLBACK Win32WindowHost::WindowProcedure(HWND window, UINT message,
                                                  WPARAM wparam,
                                                  LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* host = reinterpret_cast<Win32WindowHost*>(
      GetWindowLongPtrW(window, GWLP_USERDATA));
  if (host == nullptr || host->window_ != window) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return host->Handle(message, wparam, lparam);
}

LRESULT Win32WindowHost::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      NoteEnd(kHangUpSignal);  // the window closed: the end a hang-up asks
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wparam) NoteEnd(kTerminateSignal);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the whole inside is drawn
    case WM_SIZE:
      redraw_ = true;
      return 0;
    case WM_GETMINMAXINFO: {
      RECT least{0, 0, kLeastWidth, kLeastHeight};
      AdjustWindowRectEx(&least, kWindowStyle, FALSE, 0);
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = {least.right - least.left,
                              least.bottom - least.top};
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window_, &paint);
      RECT inside;
      GetClientRect(window_, &inside);
      if (bitmap_dc_ != nullptr && shown_image_.w == inside.right &&
          shown_image_.h == inside.bottom && !redraw_) {
        const RECT& r = paint.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top,
               bitmap_dc_, r.left, r.top, SRCCOPY);
      } else {
        FillRect(dc, &paint.rcPaint,
                 static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        redraw_ = true;
      }
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the window, as everywhere on Windows.
      if (wparam == VK_F4 && (GetKeyState(VK_LMENU) & 0x8000) != 0) break;
      TakeKeyDown(wparam, lparam);
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
      // A character of no key press of its own (those are taken with
      // their press).
      if (const auto key =
              TranslateWindowCharacter(static_cast<wchar_t>(wparam))) {
        pending_keys_.push_back(*key);
      }
      return 0;
    case WM_SYSKEYUP:
      // Not to the window's menu: F10 and Alt are the program's keys.
      if (wparam == VK_F4) break;
      return 0;
    case WM_SYSDEADCHAR:
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void Win32WindowHost::TakeKeyDown(WPARAM wparam, LPARAM lparam) {
  const auto vk = static_cast<WORD>(wparam);
  // The character TranslateMessage made of the press comes right after it.
  wchar_t character = 0;
  bool dead = false;
  MSG next;
  if (PeekMessageW(&next, window_, WM_CHAR, WM_DEADCHAR, PM_REMOVE) ||
      PeekMessageW(&next, window_, WM_SYSCHAR, WM_SYSDEADCHAR, PM_REMOVE)) {
    dead = next.message == WM_DEADCHAR || next.message == WM_SYSDEADCHAR;
    character = static_cast<wchar_t>(next.wParam);
  }
  // A dead key's accent comes with the next key.
  if (dead) return;
  BYTE keyboard[256] = {};
  GetKeyboardState(keyboard);
  std::optional<char32_t> unshifted;
  if (const UINT c = MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR);
      c != 0 && (c & 0x80000000u) == 0) {
    unshifted = static_cast<char32_t>(c);
  }
  const WindowKeyPress press = TranslateWindowKey(
      vk, character, ControlKeyState(keyboard, lparam), unshifted);
  if (press.kind == WindowKeyPress::Kind::kKey) {
    pending_keys_.push_back(press.key);
  } else if (press.kind == WindowKeyPress::Kind::kFullScreen) {
    ToggleFullScreen();
  }
}

void Win32WindowHost::ToggleFullScreen() {
  if (restored_) return;
  if (!full_screen_) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    placement_.length = sizeof placement_;
    if (!GetWindowPlacement(window_, &placement_) ||
        !GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST),
                         &monitor)) {
      return;
    }
    SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(window_, HWND_TOP, r.left, r.top, r.right - r.left,
                 r.bottom - r.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  } else {
    SetWindowLongPtrW(window_, GWL_STYLE, kWindowStyle | WS_VISIBLE);
    SetWindowPlacement(window_, &placement_);
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER |
                     SWP_FRAMECHANGED);
  }
  full_screen_ = !full_screen_;
  redraw_ = true;
}

// ---- Output ---------------------------------------------------------------

void Win32WindowHost::Present(const Pc& pc) {
  // Once an end is asked for nothing more is drawn: the window is about to
  // close.
  if (restored_ || EndRequested() != 0) return;
  const BlinkPhase phase =
      BlinkPhaseAt(std::chrono::duration_cast<milliseconds>(Now() - started_));
  const PixelRows rows = redraw_ ? kAllRows : ChangedRows(shown_, pc, phase);
  if (rows.empty()) return;
  PaintDisplay(pc, phase, painted_, rows.first, rows.end);
  shown_.Take(pc, phase);
  shown_size_ = DisplaySize(pc);
  shown_blinks_ = Blinks(pc);
  Show(rows);
}

bool Win32WindowHost::FitBitmap() {
  RECT inside;
  if (!GetClientRect(window_, &inside)) return false;
  const int width = inside.right;
  const int height = inside.bottom;
  if (width <= 0 || height <= 0) return false;
  if (bitmap_ != nullptr && shown_image_.w == width &&
      shown_image_.h == height) {
    return true;
  }
  if (bitmap_dc_ == nullptr) {
    bitmap_dc_ = CreateCompatibleDC(nullptr);
    if (bitmap_dc_ == nullptr) return false;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // from the top down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;  // 0x00RRGGBB, as the painter's pixels
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  const HBITMAP bitmap =
      CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bitmap == nullptr) return false;
  const HGDIOBJ old = SelectObject(bitmap_dc_, bitmap);
  if (first_bitmap_ == nullptr) first_bitmap_ = old;
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  bitmap_ = bitmap;
  shown_image_ = {pixels, width, height, width * 4};
  return true;
}

void Win32WindowHost::Show(PixelRows rows) {
  if (redraw_) rows = kAllRows;
  redraw_ = false;
  if (restored_) return;
  const HBITMAP before = bitmap_;
  const int width_before = shown_image_.w, height_before = shown_image_.h;
  if (!FitBitmap()) return;
  // A new bitmap holds nothing yet.
  if (bitmap_ != before || shown_image_.w != width_before ||
      shown_image_.h != height_before) {
    rows = kAllRows;
  }
  GdiFlush();
  const PixelRect drawn = scaler_.Draw(painted_, shown_size_.w, shown_size_.h,
                                       shown_image_, rows.first, rows.end);
  if (drawn.w <= 0 || drawn.h <= 0) return;
  // Only what was drawn goes to the screen: a typed character is a band of
  // one text row.
  const HDC dc = GetDC(window_);
  if (dc == nullptr) return;
  BitBlt(dc, drawn.x, drawn.y, drawn.w, drawn.h, bitmap_dc_, drawn.x, drawn.y,
         SRCCOPY);
  ReleaseDC(window_, dc);
}

void Win32WindowHost::Bell() {
  if (restored_) return;
  // While a tone is still playing another is not started, so a held key
  // cannot pile up sound; without a sound card the bell is silent.
  PlaySoundW(reinterpret_cast<LPCWSTR>(bell_wave_.data()), nullptr,
             SND_MEMORY | SND_ASYNC | SND_NOSTOP | SND_NODEFAULT);
}

void Win32WindowHost::WriteStdout(std::string_view bytes) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  bool own = false;
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    // A program of the window subsystem has no standard output of its own
    // unless it was given one: the console it was started from, if any.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    out = CreateFileW(L"CONOUT$", GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return;
    own = true;
  }
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) {
    // A console takes the text as its own characters, whatever its code
    // page.
    const std::wstring wide = WideFromUtf8(bytes);
    DWORD written = 0;
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written,
                  nullptr);
  } else {
    // A closed or failing standard output loses the rest.
    WriteToHandle(out, bytes);
  }
  if (own) CloseHandle(out);
}

void Win32WindowHost::Restore() {
  if (restored_) return;
  restored_ = true;
  if (window_ != nullptr) {
    const HWND window = std::exchange(window_, nullptr);
    DestroyWindow(window);
  }
}

// ---- Input ----------------------------------------------------------------

void Win32WindowHost::Pump() {
  ResetSignalEvent();
  for (int n = TakeNotedSignals().breaks; n > 0; --n) {
    pending_keys_.push_back(KeyEvent{0, 0, true});
  }
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (const int end = EndRequested(); end != 0) throw SignalStop{end};
}

void Win32WindowHost::WaitEvent(milliseconds timeout) {
  const auto wait = std::clamp<milliseconds::rep>(
      std::min(timeout, kLongestWait).count(), 0, kLongestWait.count());
  HANDLE signal = SignalEvent();
  MsgWaitForMultipleObjectsEx(signal != nullptr ? 1 : 0, &signal,
                              static_cast<DWORD>(wait), QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
}

void Win32WindowHost::WaitInput(Pc& pc, std::optional<milliseconds> timeout) {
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

void Win32WindowHost::Sleep(milliseconds duration) {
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

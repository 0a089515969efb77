/*
 * Turns console control events into notes that the program polls: a count of breaks and the number
 * of the first end asked for. Windows runs OnControl on a thread of its own, hence the atomics,
 * and the event wakes a waiting program. That event exists only once OpenSignalPipe has run,
 * directly or through InstallSignalHandlers.
 */
#include "sys/signals.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "sys/messages.h"
#include "sys/win32/signal_event.h"

namespace ravinelo {

struct SignalState {
  std::atomic<int> breaks{0};
  std::atomic<int> end{0};
  HANDLE event = nullptr;
  bool installed = false;
};

namespace {

SignalState g_own_state;
SignalState* g_state = &g_own_state;

void NoteFirstEnd(int signal_number) {
  int none = 0;
  // Succeeds only while end is 0, so a close followed by a shut-down keeps 1, not 15.
  g_state->end.compare_exchange_strong(none, signal_number);
  if (g_state->event != nullptr) SetEvent(g_state->event);
}

BOOL WINAPI OnControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // Counted before the event is set, so a woken waiter finds the break.
      g_state->breaks.fetch_add(1);
      if (g_state->event != nullptr) SetEvent(g_state->event);
      return TRUE;
    case CTRL_CLOSE_EVENT:
      NoteFirstEnd(kHangUpSignal);
      break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      NoteFirstEnd(kTerminateSignal);
      break;
    default:
      return FALSE;
  }
  // The process ends when this returns: wait for the program to end itself
  // (Windows ends it anyway once its few seconds are up).
  for (;;) ::Sleep(INFINITE);
}

void ForgetNotes() {
  g_state->breaks = 0;
  g_state->end = 0;
  if (g_state->event != nullptr) ResetEvent(g_state->event);
}

}  // namespace

SignalState& CurrentSignalState() { return *g_state; }

// Only the address is kept, so the state must outlive its use here.
void UseSignalState(SignalState& state) { g_state = &state; }

void OpenSignalPipe() {
  if (g_state->event != nullptr) return;
  // Manual reset: it stays signalled after a wait until it is reset explicitly.
  g_state->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (g_state->event == nullptr) {
    throw std::runtime_error(Message("cannot make the signal event"));
  }
}

void InstallSignalHandlers() {
  OpenSignalPipe();
  ForgetNotes();
  if (!g_state->installed) {
    SetConsoleCtrlHandler(OnControl, TRUE);
    g_state->installed = true;
  }
}

void RemoveSignalHandlers() {
  if (g_state->installed) {
    SetConsoleCtrlHandler(OnControl, FALSE);
    g_state->installed = false;
  }
  // The event stays for the process's life: a handler running on its own
  // thread may still set it.
  ForgetNotes();
}

void* SignalEvent() { return g_state->event; }

// Reset before taking the notes; the other way round, a break arriving in between would be counted
// but lose its wake-up.
void ResetSignalEvent() {
  if (g_state->event != nullptr) ResetEvent(g_state->event);
}

NotedSignals TakeNotedSignals() {
  return NotedSignals{.breaks = g_state->breaks.exchange(0), .resized = false};
}

int EndRequested() { return g_state->end.load(); }

void NoteEnd(int signal_number) { NoteFirstEnd(signal_number); }

}  // namespace ravinelo

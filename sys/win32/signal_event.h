// The Windows side of the signal module (sys/signals.h): the console's
// control events take the place of the signals, and an event object that
// of the pipe a wait watches.
// - Ctrl+Break is the break (SIGINT's); Ctrl+C too, where processed input
//   leaves it to the handler (outside the editor, which reads it as a key).
// - Closing the console asks for SIGHUP's end, log-off and shut-down for
//   SIGTERM's. Windows ends the process as soon as the handler returns, so
//   for these the handler does not return: the program ends itself at its
//   next point where it may stop, and a save in progress is finished first
//   (Windows gives it a few seconds).
#ifndef RAVINELO_SYS_WIN32_SIGNAL_EVENT_H_
#define RAVINELO_SYS_WIN32_SIGNAL_EVENT_H_

namespace ravinelo {

// The numbers of the signals whose end the control events ask for, as the
// POSIX program has them, so that the exit statuses are the same.
inline constexpr int kHangUpSignal = 1;
inline constexpr int kTerminateSignal = 15;

// The handle (a HANDLE) of an event that is signalled once a control event
// has been noted since the last ResetSignalEvent, for a wait beside the
// console's input.
void* SignalEvent();
void ResetSignalEvent();

}  // namespace ravinelo

#endif  // RAVINELO_SYS_WIN32_SIGNAL_EVENT_H_

// The program's signals, the same in every host. A handler only notes what
// came (counters and flags that are lock-free atomics, and a byte into a
// pipe that a host's waits watch); nothing is drawn or ended in a handler.
// - SIGINT from outside is Ctrl+Break; SIGWINCH is a new terminal size (the
//   handler found at installation, ncurses' own, is called as well).
// - SIGHUP and SIGTERM ask the program to end. The request stays noted; the
//   program ends at the next point where it may stop: a host's wait for keys
//   or time, or the next block of a long read. A save in progress has no
//   such point, so it is finished first.
// - Every other signal that ends a process first gives the terminal back
//   (the crash restore of sys/terminal_restore.h), then ends the process as
//   the signal would have.
// - SIGPIPE and SIGXFSZ are ignored: a write to a closed pipe or beyond the
//   file-size limit is a failed write.
#ifndef RAVINELO_SYS_SIGNALS_H_
#define RAVINELO_SYS_SIGNALS_H_

namespace ravinelo {

// What this module keeps: the notes, the pipe and the handlers found at
// installation. A process has one. A host module loaded at run time has a
// copy of this module's code of its own: the program hands it the
// program's state (UseSignalState), so that the end a signal or a closed
// window asks for in the host is the end the program sees.
struct SignalState;

// The state this copy of the module works on: its own, until
// UseSignalState.
SignalState& CurrentSignalState();
// From now on this copy of the module works on `state`, which lives as long
// as the process. Called before any other function of the module.
void UseSignalState(SignalState& state);

// Makes the pipe. Throws std::runtime_error when it cannot be made.
void OpenSignalPipe();

// Installs the handlers (after ncurses, whose SIGWINCH handler is chained)
// and forgets what earlier handlers noted. Opens the pipe if that has not
// been done yet.
void InstallSignalHandlers();

// Puts back the handlers found at installation, closes the pipe and forgets
// what was noted and the terminal to restore.
void RemoveSignalHandlers();

// The end of the pipe to wait on: readable once a signal has been noted
// since the last DrainSignalFd.
int SignalFd();
// Empties the pipe. What the signals asked for stays noted below.
void DrainSignalFd();

// The signals noted since the last call: the number of SIGINTs and whether
// the terminal's size changed.
struct NotedSignals {
  int breaks = 0;
  bool resized = false;
};
NotedSignals TakeNotedSignals();

// The signal that asked the program to end (SIGHUP or SIGTERM, the first of
// them), or 0 while none has. It stays noted.
int EndRequested();
// Notes an end as its signal would (a closed window is SIGHUP's end).
void NoteEnd(int signal_number);
// When the end is noted (by a handler or NoteEnd), a byte is also written to
// `fd`, for a thread that waits for the end; -1 for none.
void WakeAtEnd(int fd);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_SIGNALS_H_

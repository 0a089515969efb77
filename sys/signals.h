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
//   (bytes and modes the terminal host prepares in advance), then ends the
//   process as the signal would have.
// - SIGPIPE and SIGXFSZ are ignored: a write to a closed pipe or beyond the
//   file-size limit is a failed write.
#ifndef RAVINELO_SYS_SIGNALS_H_
#define RAVINELO_SYS_SIGNALS_H_

#include <termios.h>

#include <chrono>
#include <string_view>

namespace ravinelo {

// Makes the pipe. Throws std::runtime_error when it cannot be made.
void OpenSignalPipe();

// Installs the handlers (after ncurses, whose SIGWINCH handler is chained)
// and forgets what earlier handlers noted. Opens the pipe if that has not
// been done yet.
void InstallSignalHandlers();

// Puts back the handlers found at installation, closes the pipe and forgets
// what was noted and the terminal to restore.
void RemoveSignalHandlers();

// What an end by any other ending signal writes to `tty_fd` (at most 512
// bytes) and the modes it sets back, before the process dies.
void SetCrashRestore(int tty_fd, const termios& found_modes,
                     std::string_view restore);
// The terminal has been given back: an ending signal now leaves it alone.
void ForgetCrashRestore();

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

// Once an end is noted, how long a write may wait for a descriptor that
// takes nothing before it gives up.
inline constexpr std::chrono::milliseconds kWriteGraceAtEnd{500};

// Writes all of `bytes` to `fd` (the terminal, standard output): a short or
// interrupted write is carried on until done, as WriteAll does, but the
// program never hangs on a reader that stopped reading once an end has been
// asked for: after kWriteGraceAtEnd without progress the write gives up, and
// so do later writes to the same descriptor at once. False when the write
// failed or gave up.
bool WriteOutput(int fd, std::string_view bytes);

// A library that writes to `fd` in its own loop, retrying for ever (ncurses'
// flushes), cannot give up as WriteOutput does. Once this is called and an
// end has been asked for, output of that library that has not finished
// after kWriteGraceAtEnd is cut off: `fd` is made to lead to /dev/null and
// the thread that called this is woken, so the write ends there, and so does
// every later one. Only writes inside a LibraryOutput are cut off. A thread
// of this module watches for that; RemoveSignalHandlers ends it. Throws
// std::runtime_error when the thread or /dev/null cannot be had.
void CutOffStuckOutput(int fd);
// Whether output was cut off.
bool OutputCutOff();

// Marks the library's output (an ncurses update, its end) while it lives.
class LibraryOutput {
 public:
  LibraryOutput();
  ~LibraryOutput();
  LibraryOutput(const LibraryOutput&) = delete;
  LibraryOutput& operator=(const LibraryOutput&) = delete;
};

}  // namespace ravinelo

#endif  // RAVINELO_SYS_SIGNALS_H_

// Output to a reader that may stop reading (a terminal that is gone or
// frozen, a full pipe): once an end has been asked for (sys/signals.h), the
// program never hangs on it. The hosts' own writes give up; a library's
// output (ncurses') is cut off.
#ifndef RAVINELO_SYS_STUCK_OUTPUT_H_
#define RAVINELO_SYS_STUCK_OUTPUT_H_

#include <chrono>
#include <string_view>

namespace ravinelo {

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
// of this module watches for that until ForgetStuckOutput. Throws
// std::runtime_error when the thread, its pipe or /dev/null cannot be had.
void CutOffStuckOutput(int fd);
// Whether output was cut off.
bool OutputCutOff();
// Ends the watch of CutOffStuckOutput, and forgets whether output was cut
// off and the descriptor that writes gave up on.
void ForgetStuckOutput();

// Marks the library's output (an ncurses update, its end) while it lives.
class LibraryOutput {
 public:
  LibraryOutput();
  ~LibraryOutput();
  LibraryOutput(const LibraryOutput&) = delete;
  LibraryOutput& operator=(const LibraryOutput&) = delete;
};

}  // namespace ravinelo

#endif  // RAVINELO_SYS_STUCK_OUTPUT_H_

// The C run-time's file descriptors, which the headers of sys speak of, and
// the handles of Windows' own calls behind them.
#ifndef RAVINELO_SYS_WIN32_HANDLES_H_
#define RAVINELO_SYS_WIN32_HANDLES_H_

#include <string_view>

namespace ravinelo {

// The handle (a HANDLE) of the descriptor `fd`; INVALID_HANDLE_VALUE for
// one that is not open.
void* HandleOf(int fd);

// A descriptor for the open handle `handle`, which it then owns (closing
// the descriptor closes the handle), opened to read or to read and write.
// -1 with errno when the run-time has no descriptor left; the handle is
// closed then.
int DescriptorFor(void* handle, bool for_writing);

// Writes all of `bytes` to the open handle `handle` (a file, a pipe or a
// console, which takes them in its output code page), piece by piece.
// False when a write fails or takes nothing: the rest is not written.
bool WriteToHandle(void* handle, std::string_view bytes);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_WIN32_HANDLES_H_

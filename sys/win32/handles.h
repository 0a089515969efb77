// The C run-time's file descriptors, which the headers of sys speak of, and
// the handles of Windows' own calls behind them.
#ifndef RAVINELO_SYS_WIN32_HANDLES_H_
#define RAVINELO_SYS_WIN32_HANDLES_H_

namespace ravinelo {

// The handle (a HANDLE) of the descriptor `fd`; INVALID_HANDLE_VALUE for
// one that is not open.
void* HandleOf(int fd);

// A descriptor for the open handle `handle`, which it then owns (closing
// the descriptor closes the handle), opened to read or to read and write.
// -1 with errno when the run-time has no descriptor left; the handle is
// closed then.
int DescriptorFor(void* handle, bool for_writing);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_WIN32_HANDLES_H_

// Windows' error codes as the errno numbers that the rest of the program
// reports by: one table for every call of sys on Windows.
#ifndef RAVINELO_SYS_WIN32_ERRORS_H_
#define RAVINELO_SYS_WIN32_ERRORS_H_

namespace ravinelo {

// The errno number of the Windows error `error` (GetLastError's); EIO for
// one the table does not know.
int ErrnoFromWindowsError(unsigned long error);

// Sets errno from GetLastError and returns false, for a failed call.
bool FailWithLastError();

}  // namespace ravinelo

#endif  // RAVINELO_SYS_WIN32_ERRORS_H_

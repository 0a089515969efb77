// Writing to a descriptor until everything is written.
#ifndef RAVINELO_SYS_WRITE_ALL_H_
#define RAVINELO_SYS_WRITE_ALL_H_

#include <string_view>

namespace ravinelo {

// Writes all of `bytes` to the descriptor `fd`: a short or interrupted write
// is carried on until done. False when a write fails (errno tells why; ENOSPC
// for a write that takes nothing).
bool WriteAll(int fd, std::string_view bytes);

}  // namespace ravinelo

#endif  // RAVINELO_SYS_WRITE_ALL_H_

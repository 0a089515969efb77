// Runs code in a child process whose files may grow only so far, as on a
// full disk.
#ifndef RAVINELO_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_
#define RAVINELO_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/scratch_dir.h"

namespace ravinelo::testing {

// Runs `action` in a child process whose files may grow to `limit` bytes at
// most, and gives the error number it stopped with (0: none; -1: the child
// did not end normally).
template <typename Action>
int FatalErrorWithFileSizeLimit(rlim_t limit, Action&& action) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    const rlimit rl = {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    ::_exit(FatalErrorOf(action));
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ravinelo::testing

#endif  // RAVINELO_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_

// Runs a fault test's driver program with the fault library preloaded and
// gives what it printed.
#ifndef RAVINELO_TESTS_SUPPORT_FAULT_DRIVER_H_
#define RAVINELO_TESTS_SUPPORT_FAULT_DRIVER_H_

#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace ravinelo::testing {

// Runs `argv` (argv[0] the driver's path) in an environment of only
// LD_PRELOAD=`library`; its standard output when it exited with status 0.
inline std::optional<std::string> RunFaultDriver(std::vector<std::string> argv,
                                                 const std::string& library) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    std::string preload = "LD_PRELOAD=" + library;
    char* envp[] = {preload.data(), nullptr};
    ::execve(pointers[0], pointers.data(), envp);
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t count;
  while ((count = ::read(out[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

}  // namespace ravinelo::testing

#endif  // RAVINELO_TESTS_SUPPORT_FAULT_DRIVER_H_

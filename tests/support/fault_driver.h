// Runs the fault driver (tests/faultinject) under the fault library: one
// file operation of the program with the Nth counted system call failing.
#ifndef RAVINELO_TESTS_SUPPORT_FAULT_DRIVER_H_
#define RAVINELO_TESTS_SUPPORT_FAULT_DRIVER_H_

#ifdef RAVINELO_FAULT_LIBRARY

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ravinelo::testing {

struct FaultOutcome {
  std::string failed_call;  // the call that was failed, empty for none
  int error_number = -1;    // the error the operation stopped with, or 0
  long calls = 0;           // the counted calls
  long fields = 0;          // the fields read before the operation ended
};

// Runs `operation` with `arguments` (see fault_driver.cc) in the current
// directory while counted call `n` fails with `errno_value`. `call` names
// the one system call that is counted, or is "all".
inline FaultOutcome RunWithFault(long n, int errno_value,
                                 const std::string& call,
                                 const std::string& operation,
                                 const std::vector<std::string>& arguments) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<std::string> args = {RAVINELO_FAULT_DRIVER, std::to_string(n),
                                     std::to_string(errno_value), call,
                                     operation};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string preload = std::string("LD_PRELOAD=") + RAVINELO_FAULT_LIBRARY;
    char* envp[] = {preload.data(), nullptr};
    ::execve(argv[0], argv.data(), envp);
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
  FaultOutcome outcome;
  char failed[32] = {};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(text.c_str(), "%31s %d %ld %ld", failed,
                  &outcome.error_number, &outcome.calls,
                  &outcome.fields) != 4) {
    ADD_FAILURE() << "fault driver failed, status " << status << ": " << text;
    return {};
  }
  if (std::string(failed) != "-") outcome.failed_call = failed;
  return outcome;
}

}  // namespace ravinelo::testing

#endif  // RAVINELO_FAULT_LIBRARY

#endif  // RAVINELO_TESTS_SUPPORT_FAULT_DRIVER_H_

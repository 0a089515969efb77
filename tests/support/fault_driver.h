// Runs the fault driver (tests/faultinject) under the fault library: one
// file operation of the program with the Nth counted system call failing.
#ifndef RAVINELO_TESTS_SUPPORT_FAULT_DRIVER_H_
#define RAVINELO_TESTS_SUPPORT_FAULT_DRIVER_H_

#ifdef RAVINELO_FAULT_LIBRARY

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ravinelo::testing {

struct FaultOutcome {
  std::string failed_call;         // the call that was failed, empty for none
  int error_number = -1;           // the error the operation stopped with, or 0
  long calls = 0;                  // the counted calls
  long fields = 0;                 // the fields read before the operation ended
  std::string failure;             // its shell line, "FILE: reason"
  std::vector<std::string> notes;  // the lines for the shell about the files
};

// The driver and the fault library that the runs below use.
struct FaultTools {
  std::string driver = RAVINELO_FAULT_DRIVER;
  std::string library = RAVINELO_FAULT_LIBRARY;
};
inline FaultTools& CurrentFaultTools() {
  static FaultTools tools;
  return tools;
}

// While it lives, the runs use copies of the driver and the library in
// `folder`, open to every user: a test user may run them where the build's
// own folder is closed to others (a home folder of mode 0700).
class FaultToolsIn {
 public:
  explicit FaultToolsIn(const std::filesystem::path& folder)
      : previous_(CurrentFaultTools()) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0755));
    FaultTools copies;
    for (auto [from, to] : {std::pair{&previous_.driver, &copies.driver},
                            std::pair{&previous_.library, &copies.library}}) {
      *to = (folder / fs::path(*from).filename()).string();
      fs::copy_file(*from, *to, fs::copy_options::overwrite_existing);
      fs::permissions(*to, fs::perms(0755));
    }
    CurrentFaultTools() = copies;
  }
  ~FaultToolsIn() { CurrentFaultTools() = previous_; }
  FaultToolsIn(const FaultToolsIn&) = delete;
  FaultToolsIn& operator=(const FaultToolsIn&) = delete;

 private:
  FaultTools previous_;
};

// The driver's process: the arguments as above, preloaded with the fault
// library. Returns its process id; its standard output goes to `out`.
inline pid_t StartFaultDriver(long n, int errno_value, const std::string& call,
                              const std::string& operation,
                              const std::vector<std::string>& arguments,
                              int out) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out, STDOUT_FILENO);
    std::vector<std::string> args = {
        CurrentFaultTools().driver, std::to_string(n),
        std::to_string(errno_value), call, operation};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string preload = "LD_PRELOAD=" + CurrentFaultTools().library;
    char* envp[] = {preload.data(), nullptr};
    ::execve(argv[0], argv.data(), envp);
    ::_exit(127);
  }
  return pid;
}

// Runs `operation` as RunWithFault does, but kills the driver with SIGKILL
// just before its Nth counted call. True when it was killed, false when the
// operation ended before that call.
inline bool RunKilledAt(long n, const std::string& operation,
                        const std::vector<std::string>& arguments) {
  const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid =
      StartFaultDriver(n, -SIGKILL, "all", operation, arguments, out);
  ::close(out);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return false;
}

// Runs `operation` with `arguments` (see fault_driver.cc) in the current
// directory while counted call `n` fails with `errno_value`. `call` names
// the one system call that is counted, or is "all".
inline FaultOutcome RunWithFault(long n, int errno_value,
                                 const std::string& call,
                                 const std::string& operation,
                                 const std::vector<std::string>& arguments) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid =
      StartFaultDriver(n, errno_value, call, operation, arguments, out[1]);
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
  std::size_t line = text.find('\n');
  bool first = true;
  while (line != std::string::npos && line + 1 < text.size()) {
    const std::size_t end = text.find('\n', line + 1);
    std::string next = text.substr(line + 1, end - line - 1);
    if (first) {
      outcome.failure = std::move(next);
    } else {
      outcome.notes.push_back(std::move(next));
    }
    first = false;
    line = end;
  }
  return outcome;
}

}  // namespace ravinelo::testing

#endif  // RAVINELO_FAULT_LIBRARY

#endif  // RAVINELO_TESTS_SUPPORT_FAULT_DRIVER_H_

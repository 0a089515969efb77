// The running process: its id, its working folder, the standard streams,
// and the signals it ignores or holds off around work that must not be cut
// short.
#ifndef RAVINELO_SYS_PROCESS_H_
#define RAVINELO_SYS_PROCESS_H_

#include <cstdint>
#include <memory>
#include <string>

namespace ravinelo {

// The descriptors of the standard streams.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// A process, as the system numbers them.
using ProcessId = std::int64_t;

ProcessId CurrentProcessId();

// Makes `path` the working folder. False with errno on failure.
bool EnterFolder(const std::string& path);

// A write to a pipe that nobody reads any more fails (EPIPE) instead of
// ending the process.
void IgnoreBrokenPipes();
// A write beyond the file-size limit fails (EFBIG) instead of ending the
// process.
void IgnoreFileSizeLimit();

// Holds off the signals that ask the program to end (hangup, interrupt and
// termination) in the thread that makes it, for as long as it lives; one
// that comes meanwhile is delivered when it ends.
class EndSignalsHeld {
 public:
  EndSignalsHeld();
  ~EndSignalsHeld();
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  struct Previous;  // the signals held before
  std::unique_ptr<Previous> previous_;
};

}  // namespace ravinelo

#endif  // RAVINELO_SYS_PROCESS_H_

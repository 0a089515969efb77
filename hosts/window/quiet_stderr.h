// Points standard error at /dev/null for as long as it lives. The libraries
// that SDL loads (ALSA's, libwayland's, libdecor's) print their own
// complaints there, on a machine without sound or without a compositor;
// the program reports what failed itself, in one line.
#ifndef RAVINELO_HOSTS_WINDOW_QUIET_STDERR_H_
#define RAVINELO_HOSTS_WINDOW_QUIET_STDERR_H_

namespace ravinelo {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;  // the standard error to put back
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOW_QUIET_STDERR_H_

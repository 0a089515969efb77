/*
 * Thin wrappers over POSIX calls for the process and its signals.
 */
#include "sys/process.h"

#include <signal.h>
#include <unistd.h>

namespace ravinelo {

struct EndSignalsHeld::Previous {
  sigset_t mask;
};

ProcessId CurrentProcessId() { return ::getpid(); }

bool EnterFolder(const std::string& path) { return ::chdir(path.c_str()) == 0; }

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

void IgnoreFileSizeLimit() { ::signal(SIGXFSZ, SIG_IGN); }

EndSignalsHeld::EndSignalsHeld() : previous_(std::make_unique<Previous>()) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : {SIGHUP, SIGINT, SIGTERM}) {
    sigaddset(&set, signal_number);
  }
  pthread_sigmask(SIG_BLOCK, &set, &previous_->mask);
}

EndSignalsHeld::~EndSignalsHeld() {
  // Sets the whole saved mask back instead of unblocking three signals, so one blocked before
  // stays blocked. The mask belongs to the thread, so the thread that made the object must end it.
  pthread_sigmask(SIG_SETMASK, &previous_->mask, nullptr);
}

}  // namespace ravinelo

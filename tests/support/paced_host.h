// A host for benchmarks of the fade: no input, sleeps that take real time,
// and each Present handed to a display of the benchmark's choice.
#ifndef RAVINELO_TESTS_SUPPORT_PACED_HOST_H_
#define RAVINELO_TESTS_SUPPORT_PACED_HOST_H_

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "platform/host.h"

namespace ravinelo::testing {

class PacedHost : public Host {
 public:
  // Without a display, presenting costs nothing.
  explicit PacedHost(std::function<void(const Pc&)> display = {})
      : display_(std::move(display)) {}

  void Present(const Pc& pc) override {
    if (display_) display_(pc);
  }
  void WaitInput(Pc&, std::optional<std::chrono::milliseconds>) override {}
  void Sleep(std::chrono::milliseconds duration) override {
    std::this_thread::sleep_for(duration);
  }
  std::chrono::steady_clock::time_point Now() const override {
    return std::chrono::steady_clock::now();
  }
  void Bell() override {}
  void WriteStdout(std::string_view) override {}
  bool StdinIsConsole() const override { return true; }
  bool StdoutIsConsole() const override { return true; }
  void Restore() override {}

 private:
  std::function<void(const Pc&)> display_;
};

}  // namespace ravinelo::testing

#endif  // RAVINELO_TESTS_SUPPORT_PACED_HOST_H_

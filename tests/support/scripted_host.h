// A host for tests: keys come from a script given in advance, every wait for
// input records the screen, and time is virtual. When the script runs out
// while the program waits for a key, the run ends with ScriptExhausted, so a
// test fails instead of hanging.
#ifndef RAVINELO_TESTS_SUPPORT_SCRIPTED_HOST_H_
#define RAVINELO_TESTS_SUPPORT_SCRIPTED_HOST_H_

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.h"

namespace ravinelo {

struct ScriptExhausted {
  std::size_t waits;  // how many waits the script answered
};

// What the program showed when it waited for input.
struct Snapshot {
  std::vector<std::string> rows;  // 25 rows, UTF-8, trailing spaces removed
  TextScreen screen;              // cells with attributes, cursor and shape
  DisplayMode mode;
  std::string Row(int row) const { return rows[row - 1]; }
};

// Key events as the keyboard delivers them.
namespace keys {
KeyEvent Char(unsigned char byte);    // a character key
KeyEvent Special(std::uint8_t scan);  // a key without character code
KeyEvent Break();
KeyEvent Enter();
// The keys that type `utf8` (each character as its code-page-437 byte).
std::vector<KeyEvent> Text(std::string_view utf8);
// The keys that type `utf8` and then Enter.
std::vector<KeyEvent> Line(std::string_view utf8);
}  // namespace keys

class ScriptedHost : public Host {
 public:
  ScriptedHost() = default;

  // Appends keys to the script; each wait for input delivers the next one.
  void Add(KeyEvent key) { script_.push_back(key); }
  void Add(const std::vector<KeyEvent>& keys) {
    script_.insert(script_.end(), keys.begin(), keys.end());
  }
  // Appends the keys of one reply line: the text, then Enter.
  void AddLine(std::string_view utf8) { Add(keys::Line(utf8)); }

  void Present(const Pc& pc) override;
  void WaitInput(Pc& pc,
                 std::optional<std::chrono::milliseconds> timeout) override;
  void Sleep(std::chrono::milliseconds duration) override {
    elapsed_ += duration;
  }
  // Virtual time: what was slept and advanced since the host was made.
  std::chrono::steady_clock::time_point Now() const override {
    return std::chrono::steady_clock::time_point{} + elapsed_;
  }
  // Lets virtual time pass, as a slow display would.
  void Advance(std::chrono::microseconds duration) { elapsed_ += duration; }
  void Bell() override { ++bells_; }
  void WriteStdout(std::string_view bytes) override { stdout_ += bytes; }
  bool StdinIsConsole() const override { return true; }
  bool StdoutIsConsole() const override { return stdout_is_console_; }
  void Restore() override { ++restores_; }

  // Called on every Present, for tests that act while the display changes
  // (keys typed during the fade, for example).
  void set_on_present(std::function<void(Pc&)> hook) {
    on_present_ = std::move(hook);
  }
  void set_stdout_is_console(bool value) { stdout_is_console_ = value; }
  // Called on every wait for input in place of recording a snapshot, for
  // long runs (fuzzing) that check the screen without copying it.
  void set_on_wait(std::function<void(const Pc&)> hook) {
    on_wait_ = std::move(hook);
  }

  const std::vector<Snapshot>& snapshots() const { return snapshots_; }
  const Snapshot& last() const { return snapshots_.back(); }
  std::size_t keys_left() const { return script_.size(); }
  int bells() const { return bells_; }
  const std::string& stdout_bytes() const { return stdout_; }
  int restores() const { return restores_; }
  int presents() const { return presents_; }
  std::chrono::microseconds elapsed() const { return elapsed_; }

  // The screen as it stands, in the form of a snapshot.
  static Snapshot Capture(const Pc& pc);

 private:
  std::deque<KeyEvent> script_;
  std::vector<Snapshot> snapshots_;
  std::function<void(Pc&)> on_present_;
  std::function<void(const Pc&)> on_wait_;
  std::size_t waits_ = 0;
  std::string stdout_;
  int bells_ = 0;
  int restores_ = 0;
  int presents_ = 0;
  bool stdout_is_console_ = true;
  std::chrono::microseconds elapsed_{0};
};

}  // namespace ravinelo

#endif  // RAVINELO_TESTS_SUPPORT_SCRIPTED_HOST_H_

// End-to-end test harness: runs a program (the real ravinelo binary by
// default) in a real terminal, a detached tmux pane of 80 x 25, and lets a
// test type at it, read the screen, signal it and check how it left the
// terminal.
//
// Each session has its own tmux server (its own -L socket), so tests can run
// in parallel, and its own temporary directory with two parts:
//   work_dir()  the program's current directory; fill it with WriteFile or
//               CopyDataFile before Start, read results with ReadFile.
//   (control)   the harness's own files (wrapper script, exit status, pid,
//               terminal state), kept out of the program's way.
//
// Typical use:
//   TmuxSession tmux;
//   tmux.CopyDataFile("HORSES1.DAT");
//   tmux.Start();
//   ASSERT_TRUE(tmux.WaitForText("Vaihtoehto")) << tmux.Capture();
//   tmux.SendText("9");
//   tmux.SendKeys({"Enter"});
//   ASSERT_EQ(tmux.WaitForExit(), 0);
//   EXPECT_TRUE(tmux.TerminalStateAfterExit().IsAsFound());
//
// The program runs as `sh -c 'exec PROGRAM'` inside a small wrapper that,
// once it has ended, records its exit status and the terminal modes
// (`stty -a`) and then keeps the pane alive, so the screen it left stays
// readable with Capture and the pane's state (alternate screen, cursor
// visibility) can be asked of tmux. Nothing sleeps for a fixed time: every
// wait polls in short steps until its condition holds or its deadline passes.
#ifndef RAVINELO_TESTS_SUPPORT_TMUX_SESSION_H_
#define RAVINELO_TESTS_SUPPORT_TMUX_SESSION_H_

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravinelo::testing {

// The result of running a command outside the pane.
struct CommandResult {
  int status = -1;     // exit status, or -1 when it did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs `argv` (no shell) and collects its output.
CommandResult RunCommand(const std::vector<std::string>& argv);

// The real binary under test.
std::string RavineloBinary();
// A file of the source tree's data/ folder.
std::filesystem::path DataFile(std::string_view name);

// How the program left the terminal, read once it has ended.
struct TerminalState {
  bool alternate_screen = false;  // still on the alternate screen
  bool cursor_visible = true;
  bool canonical = true;  // stty: icanon (cooked line input)
  bool echo = true;       // stty: echo
  std::string stty;       // the whole `stty -a` output
  // Cooked mode, echo on, cursor shown, primary screen.
  bool IsAsFound() const {
    return !alternate_screen && cursor_visible && canonical && echo;
  }
};

class TmuxSession {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDefaultDeadline{5000};

  struct Options {
    // A shell command line; the binary under test by default.
    std::string program = RavineloBinary();
    int width = 80;
    int height = 25;
    std::string term = "tmux-256color";
    // Added to the program's environment; LANG and LC_ALL default to
    // C.UTF-8.
    std::map<std::string, std::string> environment;
    // Standard output of the program goes to this file of work_dir() when
    // not empty (standard input stays the terminal).
    std::string stdout_file;
    // Standard input comes from this file of work_dir() when not empty.
    std::string stdin_file;
    // Records every byte the program sends from its start on (see
    // RecordOutput).
    bool record_output = false;
  };

  TmuxSession();
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  const std::filesystem::path& work_dir() const { return work_dir_; }
  // What XDG_STATE_HOME names for the program (where a failed save keeps
  // the names not saved).
  std::filesystem::path state_dir() const { return root_ / "state"; }
  void WriteFile(std::string_view name, std::string_view bytes) const;
  // Copies data/<name> into the working directory, under `as` if given.
  void CopyDataFile(std::string_view name, std::string_view as = {}) const;
  // The bytes of a file of the working directory; nullopt when it is absent.
  std::optional<std::string> ReadFile(std::string_view name) const;

  // Starts the program in a new detached session. Call once.
  void Start(const Options& options);
  void Start() { Start(Options{}); }

  // Types text literally (UTF-8; each character as one key press).
  void SendText(std::string_view utf8) const;
  // Sends tmux key names: "Enter", "Escape", "C-c", "F1", "Left", "M-a",
  // "BSpace", "DC" (Delete), "IC" (Insert), "Home", "NPage", "C-Left", ...
  void SendKeys(std::initializer_list<std::string_view> key_names) const;
  // Bytes straight into the pane's input, as a terminal would send them.
  void SendBytes(std::string_view bytes) const;

  // The visible pane: one string per row (UTF-8, trailing blanks removed).
  std::vector<std::string> CaptureRows() const;
  // The rows joined with '\n', handy for failure messages.
  std::string Capture() const;
  // Row `row` (counted from 1) of the pane.
  std::string Row(int row) const;

  // Polls until the pane shows `text` somewhere; false at the deadline.
  bool WaitForText(std::string_view text,
                   std::chrono::milliseconds deadline = kDefaultDeadline) const;
  // Polls until row `row` (from 1) reads exactly `text`.
  bool WaitForRow(int row, std::string_view text,
                  std::chrono::milliseconds deadline = kDefaultDeadline) const;
  // Polls until the pane shows something other than `before`.
  bool WaitForChange(
      const std::vector<std::string>& before,
      std::chrono::milliseconds deadline = kDefaultDeadline) const;

  // Polls until the tmux format `format` of the pane reads `value`, e.g.
  // WaitForFormat("#{alternate_on}", "1") once the program has taken over
  // the screen.
  bool WaitForFormat(
      std::string_view format, std::string_view value,
      std::chrono::milliseconds deadline = kDefaultDeadline) const;
  // Polls until the working directory holds a file `name`.
  bool WaitForFile(std::string_view name,
                   std::chrono::milliseconds deadline = kDefaultDeadline) const;

  // The program's pid, once it runs (polls for it up to the deadline).
  int ProgramPid(std::chrono::milliseconds deadline = kDefaultDeadline) const;
  // Sends `signal_number` to the program itself (not to tmux or the shell).
  void Signal(int signal_number) const;

  // Polls until the program has ended; its exit status (128 + signal when a
  // signal killed it), or nullopt at the deadline.
  std::optional<int> WaitForExit(
      std::chrono::milliseconds deadline = kDefaultDeadline) const;
  // The terminal as the program left it; call after WaitForExit succeeded.
  TerminalState TerminalStateAfterExit() const;

  // Records from now on every byte the program sends to the terminal (tmux
  // pipe-pane), for checks of escape sequences that the screen does not
  // show: cursor style, bell.
  void RecordOutput() const;
  // What was recorded so far.
  std::string RecordedOutput() const;
  // Polls until the recorded output holds `bytes`.
  bool WaitForOutput(
      std::string_view bytes,
      std::chrono::milliseconds deadline = kDefaultDeadline) const;

  // Resizes the window (and so the pane and the program's terminal).
  void Resize(int width, int height) const;

  // A tmux format of the pane, e.g. "#{cursor_x},#{cursor_y}".
  std::string Format(std::string_view format) const;
  // Runs a tmux command against this session's server.
  CommandResult Tmux(std::vector<std::string> arguments) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path work_dir_;
  std::filesystem::path control_dir_;
  std::string socket_;
  bool started_ = false;
};

}  // namespace ravinelo::testing

#endif  // RAVINELO_TESTS_SUPPORT_TMUX_SESSION_H_

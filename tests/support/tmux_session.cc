/*
 * Drives a program in a detached tmux session of its own and reads back its screen, output, exit
 * status and terminal settings. Start writes shell scripts into a control directory and has tmux
 * run them; the scripts report back through files there, which the waiting methods poll. Input and
 * screen reads go through Tmux, which runs one tmux command for each call by way of RunCommand.
 * Start must come before the methods that talk to the pane, and it works once for each object.
 */
#include "tests/support/tmux_session.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace ravinelo::testing {
namespace {

namespace fs = std::filesystem;
constexpr std::chrono::milliseconds kPollStep{10};

// 'text' for sh, whatever it holds.
std::string ShellQuote(std::string_view text) {
  // Inside single quotes the shell treats only the quote itself as special, so each one closes the
  // string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// A file that cannot be opened gives an empty string, not an error; callers that must tell the two
// apart check for the file first.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteWhole(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// tmux ends its answer with a newline, which would spoil comparisons such as Format(...) == "1".
std::string Trim(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// The condition is tested before the clock, so even a zero deadline tests it once. The deadline
// does not interrupt a condition that is running, so a slow one can overrun it.
template <typename Condition>
bool PollUntil(std::chrono::milliseconds deadline, Condition condition) {
  const auto end = TmuxSession::Clock::now() + deadline;
  while (true) {
    if (condition()) return true;
    if (TmuxSession::Clock::now() >= end) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

}  // namespace

// Runs argv[0], looked up in PATH, and collects its standard output and error together. The status
// is -1 when the command was ended by a signal. argv must not be empty.
CommandResult RunCommand(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0)
    throw std::system_error(errno, std::generic_category());
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which outlive the fork and exec; execvp needs the
  // closing null pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category());
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    dup2(pipe_fds[1], 2);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    // The tests may themselves run inside tmux; without this variable the child does not take
    // itself to be part of that outer session.
    unsetenv("TMUX");
    execvp(args[0], args.data());
    // 127 is the shell's own status for a command not found. _exit skips the exit handlers and
    // stream buffers copied from the parent.
    _exit(127);
  }
  // The parent must give up its copy of the write end, or the read loop below would never see the
  // end of the output. Reading comes before waitpid because a child that fills the pipe blocks
  // until someone reads it.
  close(pipe_fds[1]);
  CommandResult result;
  char buffer[4096];
  while (true) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string RavineloBinary() { return RAVINELO_BINARY; }

fs::path DataFile(std::string_view name) {
  return fs::path(RAVINELO_SOURCE_DIR) / "data" / name;
}

TmuxSession::TmuxSession() {
  std::string pattern =
      (fs::temp_directory_path() / "ravinelo-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards the pattern holds the name of the new
  // directory.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  root_ = pattern;
  work_dir_ = root_ / "work";
  control_dir_ = root_ / "control";
  fs::create_directory(work_dir_);
  fs::create_directory(control_dir_);
  // The directory name is unique, so as a socket name it gives each session its own tmux server,
  // and the fixed session name e2e cannot clash.
  socket_ = root_.filename().string();
}

TmuxSession::~TmuxSession() {
  // The pane ends in a long sleep, so the server would outlive the test if it were not killed
  // here.
  if (started_) Tmux({"kill-server"});
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void TmuxSession::WriteFile(std::string_view name,
                            std::string_view bytes) const {
  WriteWhole(work_dir_ / name, bytes);
}

void TmuxSession::CopyDataFile(std::string_view name,
                               std::string_view as) const {
  fs::copy_file(DataFile(name), work_dir_ / (as.empty() ? name : as),
                fs::copy_options::overwrite_existing);
}

// A missing file gives nullopt, while an empty one gives an empty string.
std::optional<std::string> TmuxSession::ReadFile(std::string_view name) const {
  const fs::path path = work_dir_ / name;
  if (!fs::exists(path)) return std::nullopt;
  return Slurp(path);
}

void TmuxSession::Start(const Options& options) {
  if (started_) throw std::logic_error("TmuxSession started twice");
  const fs::path& c = control_dir_;
  // Without a status line the pane keeps all the rows asked for in the options.
  WriteWhole(c / "tmux.conf", "set -g default-terminal " +
                                  ShellQuote(options.term) +
                                  "\n"
                                  "set -g status off\n"
                                  "set -g escape-time 0\n"
                                  "set -g remain-on-exit off\n");
  // The inner script becomes the program (exec), so its pid is the
  // program's pid.
  WriteWhole(c / "program.sh",
             "echo $$ > " + ShellQuote((c / "pid.tmp").string()) + " && mv " +
                 ShellQuote((c / "pid.tmp").string()) + " " +
                 ShellQuote((c / "pid").string()) + "\nexec " +
                 options.program + "\n");
  // Names that a failed save keeps go into the session's own folder.
  std::string wrapper = "export LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_STATE_HOME=" +
                        ShellQuote((root_ / "state").string()) + "\n";
  // These exports come after the defaults above, so a test can override them, XDG_STATE_HOME
  // included. Only the value is quoted; the name must be a valid shell name.
  for (const auto& [name, value] : options.environment) {
    wrapper += "export " + name + "=" + ShellQuote(value) + "\n";
  }
  wrapper += "cd " + ShellQuote(work_dir_.string()) + " || exit 1\n";
  wrapper += "sh " + ShellQuote((c / "program.sh").string());
  // The redirections apply to the program's script alone, so stty below still has the pane as its
  // input. The files are taken relative to the work directory; an absolute path replaces it.
  if (!options.stdin_file.empty()) {
    wrapper += " < " + ShellQuote((work_dir_ / options.stdin_file).string());
  }
  if (!options.stdout_file.empty()) {
    wrapper += " > " + ShellQuote((work_dir_ / options.stdout_file).string());
  }
  // The status must be saved at once, since the next command overwrites $?. The stty output is
  // written before the status file appears, so whoever has seen the status can read complete
  // settings. The status, like the pid, is written under a temporary name and renamed, so a poller
  // does not find a half-written number.
  wrapper += "\nstatus=$?\n";
  wrapper += "stty -a > " + ShellQuote((c / "stty").string()) + " 2>&1\n";
  wrapper += "echo $status > " + ShellQuote((c / "status.tmp").string()) +
             " && mv " + ShellQuote((c / "status.tmp").string()) + " " +
             ShellQuote((c / "status").string()) + "\n";
  // Keeps the pane, and the screen the program left, for inspection.
  wrapper += "exec sleep 100000\n";
  WriteWhole(c / "wrapper.sh", wrapper);

  // Set before tmux runs, so the destructor also kills a server left by a start that failed
  // midway.
  started_ = true;
  std::vector<std::string> command = {
      "-f",
      (c / "tmux.conf").string(),
      "new-session",
      "-d",
      "-s",
      "e2e",
      "-x",
      std::to_string(options.width),
      "-y",
      std::to_string(options.height),
      "-c",
      work_dir_.string(),
      "sh " + ShellQuote((c / "wrapper.sh").string())};
  if (options.record_output) {
    // In the same command: the server reads nothing of the pane before.
    const std::string file = (control_dir_ / "output").string();
    WriteWhole(file, "");
    // A separate ";" argument makes tmux run a second command in the same request.
    command.insert(command.end(), {";", "pipe-pane", "-t", "e2e", "-o",
                                   "cat >> " + ShellQuote(file)});
  }
  const CommandResult result = Tmux(command);
  if (result.status != 0) {
    throw std::runtime_error("tmux new-session failed: " + result.output);
  }
}

CommandResult TmuxSession::Tmux(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(), {"tmux", "-u", "-L", socket_});
  return RunCommand(arguments);
}

// With -l tmux types the text literally, so "Enter" is five letters here but one key in SendKeys;
// -- lets the text begin with a dash.
void TmuxSession::SendText(std::string_view utf8) const {
  Tmux({"send-keys", "-t", "e2e", "-l", "--", std::string(utf8)});
}

void TmuxSession::SendKeys(
    std::initializer_list<std::string_view> key_names) const {
  std::vector<std::string> arguments = {"send-keys", "-t", "e2e"};
  for (auto key : key_names) arguments.emplace_back(key);
  Tmux(arguments);
}

void TmuxSession::SendBytes(std::string_view bytes) const {
  std::vector<std::string> arguments = {"send-keys", "-t", "e2e", "-H"};
  char hex[3];
  for (char b : bytes) {
    // The cast keeps bytes above 0x7F from being sign-extended where char is signed: 0xE4 must
    // print as e4, which with the closing null fills the buffer exactly.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(b));
    arguments.emplace_back(hex);
  }
  Tmux(arguments);
}

// Trailing spaces are removed, so expected rows must be given without them. A blank row stays as
// an empty string, which keeps the index equal to the row number minus one.
std::vector<std::string> TmuxSession::CaptureRows() const {
  const CommandResult result = Tmux({"capture-pane", "-p", "-t", "e2e"});
  std::vector<std::string> rows;
  std::istringstream lines(result.output);
  std::string line;
  while (std::getline(lines, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

std::string TmuxSession::Capture() const {
  std::string text;
  for (const auto& row : CaptureRows()) text += row + "\n";
  return text;
}

std::string TmuxSession::Row(int row) const {
  const auto rows = CaptureRows();
  // A row outside the screen reads as empty, just like a blank one.
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  return rows[static_cast<std::size_t>(row - 1)];
}

bool TmuxSession::WaitForText(std::string_view text,
                              std::chrono::milliseconds deadline) const {
  return PollUntil(deadline,
                   [&] { return Capture().find(text) != std::string::npos; });
}

bool TmuxSession::WaitForRow(int row, std::string_view text,
                             std::chrono::milliseconds deadline) const {
  return PollUntil(deadline, [&] { return Row(row) == text; });
}

// Take the earlier rows before sending the input that should change them; a change already
// contained in them is not noticed.
bool TmuxSession::WaitForChange(const std::vector<std::string>& before,
                                std::chrono::milliseconds deadline) const {
  return PollUntil(deadline, [&] { return CaptureRows() != before; });
}

bool TmuxSession::WaitForFormat(std::string_view format, std::string_view value,
                                std::chrono::milliseconds deadline) const {
  return PollUntil(deadline, [&] { return Format(format) == value; });
}

bool TmuxSession::WaitForFile(std::string_view name,
                              std::chrono::milliseconds deadline) const {
  return PollUntil(deadline, [&] { return fs::exists(work_dir_ / name); });
}

int TmuxSession::ProgramPid(std::chrono::milliseconds deadline) const {
  const fs::path path = control_dir_ / "pid";
  if (!PollUntil(deadline, [&] { return fs::exists(path); })) {
    throw std::runtime_error("the program did not start");
  }
  // The number is the program's own pid, because the script that wrote it is replaced by the
  // program through exec. stoi stops at the newline.
  return std::stoi(Slurp(path));
}

void TmuxSession::Signal(int signal_number) const {
  if (kill(ProgramPid(), signal_number) != 0) {
    throw std::system_error(errno, std::generic_category(), "kill");
  }
}

// Gives nullopt if the deadline passes first. A program ended by a signal shows as the shell
// reports it, with a status above 128.
std::optional<int> TmuxSession::WaitForExit(
    std::chrono::milliseconds deadline) const {
  const fs::path path = control_dir_ / "status";
  if (!PollUntil(deadline, [&] { return fs::exists(path); }))
    return std::nullopt;
  return std::stoi(Slurp(path));
}

// Call this after WaitForExit has given a status; before that the stty file may be absent or
// incomplete, and absent settings read as switched off.
TerminalState TmuxSession::TerminalStateAfterExit() const {
  TerminalState state;
  state.alternate_screen = Format("#{alternate_on}") == "1";
  state.cursor_visible = Format("#{cursor_flag}") == "1";
  state.stty = Slurp(control_dir_ / "stty");
  std::string token;
  std::istringstream words(state.stty);
  bool saw_icanon = false;
  bool saw_echo = false;
  while (words >> token) {
    // stty puts a semicolon after some settings and a minus before those switched off. Whole words
    // are compared, so "-echo" or "echoe" does not count as "echo".
    if (!token.empty() && token.back() == ';') token.pop_back();
    if (token == "icanon") saw_icanon = true;
    if (token == "echo") saw_echo = true;
  }
  state.canonical = saw_icanon;
  state.echo = saw_echo;
  return state;
}

void TmuxSession::RecordOutput() const {
  const std::string file = (control_dir_ / "output").string();
  // Emptying the file first drops earlier output and makes sure that it exists; cat then appends
  // what the pane writes from now on.
  WriteWhole(file, "");
  Tmux({"pipe-pane", "-t", "e2e", "-o", "cat >> " + ShellQuote(file)});
}

std::string TmuxSession::RecordedOutput() const {
  return Slurp(control_dir_ / "output");
}

bool TmuxSession::WaitForOutput(std::string_view bytes,
                                std::chrono::milliseconds deadline) const {
  return PollUntil(deadline, [&] {
    return RecordedOutput().find(bytes) != std::string::npos;
  });
}

void TmuxSession::Resize(int width, int height) const {
  Tmux({"resize-window", "-t", "e2e", "-x", std::to_string(width), "-y",
        std::to_string(height)});
}

std::string TmuxSession::Format(std::string_view format) const {
  return Trim(
      Tmux({"display-message", "-p", "-t", "e2e", std::string(format)}).output);
}

}  // namespace ravinelo::testing

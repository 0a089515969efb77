#include "hosts/terminal/terminal_host.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "hosts/terminal/locale_charset.h"
#include "hosts/terminal/multiplexer.h"
#include "hosts/terminal/size_notice.h"
#include "hosts/vt/terminal_answers.h"
#include "pc/cp437.h"
#include "sys/messages.h"
#include "sys/signals.h"
#include "sys/stuck_output.h"
#include "sys/terminal_restore.h"

namespace ravinelo {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// ---- Terminal capabilities ------------------------------------------------

// A string capability of the terminal, empty when it has none.
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// Whether the process has no file descriptor left to open anything with.
bool OutOfFileDescriptors() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return false;
  }
  return errno == EMFILE || errno == ENFILE;
}

// The failure to set up the terminal description, in one line: what is
// wrong with TERM when no description was found for it.
std::runtime_error DescriptionError() {
  if (OutOfFileDescriptors()) {
    return std::runtime_error(Message(
        "cannot read the terminal description: {1}", {std::strerror(EMFILE)}));
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr) {
    return std::runtime_error(
        Message("cannot use this terminal: TERM is not set"));
  }
  if (*term == '\0') {
    return std::runtime_error(
        Message("cannot use this terminal: TERM is empty"));
  }
  return std::runtime_error(
      Message("cannot use this terminal: unknown terminal type {1}", {term}));
}

// Bytes read from the terminal at once, and the keys the program may have in
// hand before more are read: what is pasted beyond them waits in the
// terminal.
constexpr std::size_t kReadBlock = 4096;
constexpr std::size_t kKeysInHand = 4096;

// Curses colour of a PC colour 0 to 7.
constexpr short kCursesColour[8] = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                    COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                    COLOR_YELLOW, COLOR_WHITE};

// The most bytes read as possible answers to the start-up queries; keys
// typed meanwhile count too.
constexpr std::size_t kMaxAnswerBytes = 4096;

// Where the start-up queries go, by the environment.
QueryTarget QueryTargetOf(std::string_view term) {
  if (std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr ||
      term.starts_with("tmux") || term.starts_with("screen")) {
    return QueryTarget::kMultiplexer;
  }
  if (term == "linux" || term.starts_with("linux-")) {
    return QueryTarget::kLinuxConsole;
  }
  if (term.starts_with("xterm-kitty") ||
      std::getenv("KITTY_WINDOW_ID") != nullptr) {
    return QueryTarget::kKitty;
  }
  return QueryTarget::kTerminal;
}

// The longest wait at start for a terminal asked for 80 x 25 to take that
// size; one that takes it later is redrawn then, as after any resize.
constexpr milliseconds kSizeWait(50);

// The smallest terminal the text screen is shown on: a row fewer than the
// PC's is shown through a view.
constexpr int kViewRows = kScreenRows - 1;

constexpr int kUnderlineCursor = 4;  // Ss: steady underline
constexpr int kBlockCursor = 2;      // Ss: steady block

}  // namespace

bool IsXtermCompatible(std::string_view term) {
  if (term.starts_with("xterm-")) return true;
  for (std::string_view family :
       {"xterm", "kitty", "foot", "alacritty", "wezterm", "ghostty"}) {
    if (term == family ||
        (term.starts_with(family) &&
         (term[family.size()] == '-' || term[family.size()] == '+'))) {
      return true;
    }
  }
  return false;
}

TerminalHost::TerminalHost(std::optional<PictureOutput> picture) {
  tty_fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_fd_ < 0) {
    const int error = errno;
    if (error == EMFILE || error == ENFILE) {
      throw std::runtime_error(
          Message("cannot open the terminal: {1}", {std::strerror(error)}));
    }
    throw std::runtime_error(
        Message("needs a terminal: cannot open /dev/tty ({1})",
                {std::strerror(error)}));
  }
  if (!found_modes_.Save(tty_fd_)) {
    close(tty_fd_);
    throw std::runtime_error(Message("needs a terminal: /dev/tty is not one"));
  }
  try {
    Start(picture);
  } catch (...) {
    Abandon();
    throw;
  }
}

void TerminalHost::Start(std::optional<PictureOutput> picture) {
  OpenSignalPipe();
  std::setlocale(LC_ALL, "");
  // Without any locale set (the C locale, plain ASCII) ncursesw could show
  // none of the glyphs above 0x7F; terminals today expect UTF-8 then. A
  // locale that names its own character set is kept.
  if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  // A locale of another character set (Latin-1, say) is sent only what that
  // set has. (The key decoder reads the terminal's bytes in the locale's
  // set.)
  if (!LocaleIsUtf8()) glyphs_ = GlyphsFor(LocaleHas);

  // ncurses writes through a descriptor of its own, which can be cut off
  // when the terminal stops taking bytes at the end (CutOffStuckOutput).
  const int in_fd = dup(tty_fd_);
  const int out_fd = in_fd >= 0 ? dup(tty_fd_) : -1;
  if (out_fd < 0) {
    const int error = errno;
    if (in_fd >= 0) close(in_fd);
    throw std::runtime_error(
        Message("cannot open the terminal: {1}", {std::strerror(error)}));
  }
  tty_out_ = fdopen(out_fd, "w");
  if (tty_out_ == nullptr) close(out_fd);
  tty_in_ = fdopen(in_fd, "r");
  if (tty_in_ == nullptr) close(in_fd);
  if (tty_out_ == nullptr || tty_in_ == nullptr) {
    throw std::runtime_error(
        Message("cannot open the terminal: {1}", {std::strerror(errno)}));
  }
  const char* term = std::getenv("TERM");
  screen_ = newterm(nullptr, tty_out_, tty_in_);
  // An xterm-compatible terminal whose entry this machine lacks (kitty,
  // foot and others ship their own) works as xterm-256color.
  if (screen_ == nullptr && term != nullptr && IsXtermCompatible(term)) {
    screen_ = newterm(kFallbackTerminal, tty_out_, tty_in_);
    if (screen_ != nullptr) {
      end_note_ =
          Message("ravinelo: TERM={1} has no terminfo entry here; {2} was used",
                  {term, kFallbackTerminal});
    }
  }
  if (screen_ == nullptr) throw DescriptionError();
  set_term(screen_);
  // The terminal must be able to place the cursor; without that (TERM=dumb)
  // nothing could be drawn where it belongs.
  if (Capability("cup").empty()) {
    throw std::runtime_error(
        Message("cannot use this terminal: TERM={1} cannot place the cursor",
                {term != nullptr ? term : ""}));
  }
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
  raw();
  noecho();
  nonl();
  // The host reads the keys itself; an update is never cut short because
  // input is waiting.
  typeahead(-1);
  if (has_colors()) start_color();
  // The keypad in application mode: the keys then send the sequences of the
  // terminal description (st's Delete sends \e[P without it).
  if (const std::string keypad_on = Capability("smkx"); !keypad_on.empty()) {
    WriteOutput(tty_fd_, keypad_on);
    keypad_off_ = Capability("rmkx");
  }
  const QueryTarget target = QueryTargetOf(term != nullptr ? term : "");
  const std::optional<Clock::time_point> size_asked = AskForFullSize(target);
  // The picture is drawn at once in the best output the environment and
  // terminfo tell of; the terminal is asked what it has beside it, and what
  // it answers while the picture is shown improves the picture from then
  // on. Where the user named the output there is nothing to ask.
  picture_ = std::make_unique<PictureRenderer>(tty_fd_, pairs_);
  if (picture) {
    picture_->set_output(*picture);
  } else {
    // The cell size is asked where the pseudo-terminal does not tell it.
    winsize size{};
    const bool cell_size = ioctl(tty_fd_, TIOCGWINSZ, &size) != 0 ||
                           size.ws_xpixel == 0 || size.ws_ypixel == 0;
    collecting_answers_ =
        WriteOutput(tty_fd_, TerminalQueries(target, cell_size));
  }
  if (size_asked) AwaitFullSize(*size_asked);
  curs_set(0);
  cursor_visibility_ = 0;

  cursor_style_ = Capability("Ss");
  cursor_style_reset_ = Capability("Se");
  // Until the terminal tells its cursor style, Se gives back its default.
  cursor_style_back_ = cursor_style_reset_;
  if (cursor_style_back_.empty() && !cursor_style_.empty()) {
    if (const char* bytes = tiparm(cursor_style_.c_str(), 0)) {
      cursor_style_back_ = bytes;
    }
  }
  decoder_ = std::make_unique<KeyDecoder>(TerminfoKeySequences());

  // ncurses has installed its own handlers by now. What an end by a signal
  // writes before the process dies is prepared here.
  InstallSignalHandlers();
  CutOffStuckOutput(fileno(tty_out_));
  PrepareCrashRestore();
}

void TerminalHost::PrepareCrashRestore() {
  SetCrashRestore(tty_fd_, found_modes_,
                  Capability("sgr0") + cursor_style_back_ +
                      Capability("cnorm") + keypad_off_ + Capability("rmcup") +
                      SizeBack());
}

std::optional<Clock::time_point> TerminalHost::AskForFullSize(
    QueryTarget target) {
  found_rows_ = LINES;
  found_columns_ = COLS;
  // A multiplexer's window is not the terminal's to resize, nor is the
  // Linux console's screen.
  if ((target != QueryTarget::kTerminal && target != QueryTarget::kKitty) ||
      (LINES >= kScreenRows && COLS >= kScreenColumns)) {
    return std::nullopt;
  }
  asked_rows_ = std::max(LINES, kScreenRows);
  asked_columns_ = std::max(COLS, kScreenColumns);
  // CSI 8 ; rows ; columns t (xterm's window operations; VTE, urxvt and
  // mlterm follow it, other terminals leave it).
  if (!WriteOutput(tty_fd_, "\x1b[8;" + std::to_string(asked_rows_) + ";" +
                                std::to_string(asked_columns_) + "t")) {
    return std::nullopt;
  }
  return Clock::now();
}

void TerminalHost::AwaitFullSize(Clock::time_point asked) {
  // The size is read again until it changes: before the signal handlers are
  // in place, a SIGWINCH is not noted.
  const auto deadline = asked + kSizeWait;
  winsize size{};
  while (true) {
    if (ioctl(tty_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
        size.ws_col > 0 && (size.ws_row != LINES || size.ws_col != COLS)) {
      resize_term(size.ws_row, size.ws_col);
      // ncurses still holds the start-up output it made for the old size,
      // its scroll region among it: sent now and then widened to the new
      // size, or a picture taller than the old screen scrolls its top away
      // (foot grows from 80 x 24 to its window just after the start).
      doupdate();
      if (const std::string region = Capability("csr"); !region.empty()) {
        if (const char* bytes = tiparm(region.c_str(), 0, LINES - 1)) {
          WriteOutput(tty_fd_, bytes);
        }
      }
      return;
    }
    if (Clock::now() >= deadline) return;
    poll(nullptr, 0, 2);
  }
}

std::string TerminalHost::SizeBack() const {
  if (asked_rows_ == 0 || LINES != asked_rows_ || COLS != asked_columns_ ||
      (LINES == found_rows_ && COLS == found_columns_)) {
    return {};
  }
  return "\x1b[8;" + std::to_string(found_rows_) + ";" +
         std::to_string(found_columns_) + "t";
}

void TerminalHost::Abandon() {
  picture_.reset();
  if (screen_ != nullptr) {
    reset_shell_mode();  // the modes found at start; nothing was drawn
    delscreen(screen_);
  }
  ForgetStuckOutput();
  RemoveSignalHandlers();
  if (tty_in_ != nullptr) std::fclose(tty_in_);
  if (tty_out_ != nullptr) std::fclose(tty_out_);
  close(tty_fd_);
}

TerminalHost::~TerminalHost() {
  Restore();
  ForgetStuckOutput();
  RemoveSignalHandlers();
  picture_.reset();
  delscreen(screen_);
  std::fclose(tty_in_);
  std::fclose(tty_out_);
  close(tty_fd_);
}

// ---- Output ---------------------------------------------------------------

void TerminalHost::Present(const Pc& pc) {
  // Once an end is asked for nothing more is drawn: the terminal is about to
  // be given back.
  if (restored_ || EndRequested() != 0) return;
  const LibraryOutput curses_output;
  const bool too_small = LINES < kViewRows || COLS < kScreenColumns;
  const Shown want = too_small                      ? Shown::kNotice
                     : pc.display.current.mode == 0 ? Shown::kText
                                                    : Shown::kPicture;
  if (want != shown_ || redraw_all_) {
    if (shown_ == Shown::kPicture && want != Shown::kPicture) {
      picture_->LeaveGraphics();
    }
    if (want == Shown::kText && shown_ != Shown::kText) {
      // Every cell is drawn anew, and so are its colour pairs.
      pairs_.Reset();
    }
    if (redraw_all_) {
      // After a resize everything is sent again, unless the terminal kept
      // what it showed (ncurses then sends only what changed).
      if (!resize_kept_screen_) clearok(curscr, TRUE);
      picture_->Invalidate();
    }
    if (want != Shown::kPicture) werase(stdscr);
    text_drawn_ = false;
    redraw_all_ = false;
    shown_ = want;
  }
  switch (want) {
    case Shown::kNotice:
      DrawNotice();
      break;
    case Shown::kText:
      if (const int top = ViewTop(pc); top != view_top_) {
        // The view moved: every row it shows is handed to ncurses again.
        view_top_ = top;
        text_drawn_ = false;
      }
      DrawText(pc);
      break;
    default:
      // Answers that have come since the last picture show in this one.
      if (collecting_answers_) ReadTerminal(pc, false);
      picture_->Present(pc, COLS, LINES);
      break;
  }
  ShowCursor(pc);
  wnoutrefresh(stdscr);
  doupdate();
  if (bell_pending_) {
    beep();
    bell_pending_ = false;
  }
  if (want == Shown::kText && cursor_visibility_ != 0 &&
      !cursor_style_.empty()) {
    const int style = pc.screen.cursor_shape() == CursorShape::kLowerHalf
                          ? kBlockCursor
                          : kUnderlineCursor;
    if (style != cursor_style_shown_) {
      if (const char* bytes = tiparm(cursor_style_.c_str(), style)) {
        WriteOutput(tty_fd_, bytes);
      }
      cursor_style_shown_ = style;
      cursor_style_changed_ = true;
    }
  }
}

int TerminalHost::PairFor(std::uint8_t attribute) {
  attribute &= 0x7F;  // blink is an attribute of its own
  // Pair 0 is light grey on black (start_color without default colours), so
  // attribute 7 costs no colour changes at all.
  if (attribute == kNormalAttribute) return 0;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  short fg = kCursesColour[foreground & 7];
  if (foreground >= 8 && COLORS >= 16) fg = static_cast<short>(fg + 8);
  return pairs_.Get(fg, kCursesColour[background]);
}

int TerminalHost::ViewTop(const Pc& pc) {
  const int rows = std::min(LINES, kScreenRows);
  const int cursor = std::clamp(pc.screen.cursor_row(), 1, kScreenRows);
  // A report and its key wait are written where the cursor is, so holding
  // the cursor's row holds them too.
  if (cursor < view_top_) return cursor;
  if (cursor >= view_top_ + rows) return cursor - rows + 1;
  return std::min(view_top_, kScreenRows - rows + 1);
}

void TerminalHost::DrawText(const Pc& pc) {
  const int text_columns = std::min(pc.screen.columns(), kScreenColumns);
  const bool colours = has_colors();
  const bool bold_for_bright = COLORS < 16;
  const int last_row = std::min(kScreenRows, view_top_ + LINES - 1);
  for (int row = view_top_; row <= last_row; ++row) {
    if (text_drawn_ && pc.screen.changes(row) == drawn_changes_[row - 1]) {
      continue;
    }
    drawn_changes_[row - 1] = pc.screen.changes(row);
    for (int column = 1; column <= kScreenColumns; ++column) {
      Cell cell = pc.screen.At(row, column);
      if (column > text_columns) cell = Cell{' ', 0};
      wchar_t glyph[2] = {static_cast<wchar_t>(glyphs_[cell.byte]), 0};
      attr_t attributes = A_NORMAL;
      int pair = 0;
      if (colours) {
        pair = PairFor(cell.attribute);
        if ((cell.attribute & 0x08) && bold_for_bright) attributes |= A_BOLD;
      } else {
        if (cell.attribute & 0x70) attributes |= A_REVERSE;
        if (cell.attribute & 0x08) attributes |= A_BOLD;
      }
      if (cell.attribute & 0x80) attributes |= A_BLINK;
      cchar_t shown_cell;
      setcchar(&shown_cell, glyph, attributes, 0, &pair);
      mvwadd_wch(stdscr, row - view_top_, column - 1, &shown_cell);
    }
  }
  text_drawn_ = true;
}

void TerminalHost::DrawNotice() {
  const std::vector<std::string> rows = SizeNoticeRows(COLS, LINES);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    mvwaddnstr(stdscr, static_cast<int>(row), 0, rows[row].c_str(), COLS);
  }
}

void TerminalHost::ShowCursor(const Pc& pc) {
  const bool shown = shown_ == Shown::kText &&
                     pc.screen.cursor_shape() != CursorShape::kHidden;
  int visibility = 0;
  if (shown) {
    // Without a cursor-style capability the block is the "very visible"
    // cursor.
    visibility = cursor_style_.empty() &&
                         pc.screen.cursor_shape() == CursorShape::kLowerHalf
                     ? 2
                     : 1;
    const int text_columns = std::min(pc.screen.columns(), kScreenColumns);
    const int row = std::clamp(pc.screen.cursor_row(), 1, kScreenRows);
    const int column = std::clamp(pc.screen.cursor_column(), 1, text_columns);
    wmove(stdscr, row - view_top_, column - 1);
  }
  if (visibility != cursor_visibility_) {
    curs_set(visibility);
    cursor_visibility_ = visibility;
  }
}

void TerminalHost::Bell() {
  // Bells in a row (a paste into a full reply) sound once, when the display
  // is next shown.
  if (restored_) {
    WriteOutput(tty_fd_, "\a");
  } else {
    bell_pending_ = true;
  }
}

void TerminalHost::WriteStdout(std::string_view bytes) {
  // A closed or failing standard output loses the rest.
  WriteOutput(STDOUT_FILENO, bytes);
}

bool TerminalHost::StdinIsConsole() const { return isatty(STDIN_FILENO) == 1; }
bool TerminalHost::StdoutIsConsole() const {
  return isatty(STDOUT_FILENO) == 1;
}

void TerminalHost::Restore() {
  if (restored_) return;
  restored_ = true;
  {
    const LibraryOutput curses_output;
    if (bell_pending_) beep();
    endwin();  // primary screen, cursor shown, the modes found at start
  }
  // A terminal that took no more bytes had ncurses' output cut off, its
  // setting of the modes with it.
  if (OutputCutOff()) {
    found_modes_.Restore(tty_fd_);
  } else {
    std::string back = keypad_off_ + SizeBack();
    if (cursor_style_changed_) back += cursor_style_back_;
    WriteOutput(tty_fd_, back);
  }
  ForgetCrashRestore();
}

// ---- Input ----------------------------------------------------------------

void TerminalHost::TakeSignals() {
  const NotedSignals noted = TakeNotedSignals();
  for (int n = 0; n < noted.breaks; ++n) {
    pending_keys_.push_back(KeyEvent{0, 0, true});
  }
  if (noted.resized) TakeResize();
  if (const int end = EndRequested(); end != 0) throw SignalStop{end};
}

void TerminalHost::EndAsHangUp() {
  NoteEnd(SIGHUP);
  throw SignalStop{EndRequested()};
}

void TerminalHost::TakeResize() {
  winsize size{};
  if (ioctl(tty_fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
      size.ws_col == 0) {
    return;
  }
  // tmux and screen keep their window's cells when it grows; a terminal
  // may reflow its lines, and a multiplexer does when it shrinks.
  resize_kept_screen_ =
      InsideMultiplexer() && size.ws_row >= LINES && size.ws_col >= COLS;
  if (size.ws_row != LINES || size.ws_col != COLS) {
    resize_term(size.ws_row, size.ws_col);
  }
  redraw_all_ = true;
}

void TerminalHost::ReadTerminal(const Pc& pc, bool known_ready) {
  if (restored_ || pc.keys.Size() + pending_keys_.size() >= kKeysInHand) {
    return;
  }
  pollfd fd{tty_fd_, POLLIN, 0};
  ssize_t n = 0;
  char bytes[kReadBlock];
  if (known_ready || (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN))) {
    n = read(tty_fd_, bytes, sizeof bytes);
    // In raw mode a read returns nothing only when the terminal is gone.
    if (n == 0 || (n < 0 && errno == EIO)) EndAsHangUp();
  }
  if (n > 0) {
    // The decoder drops the answers; the scan finds them among the keys.
    if (collecting_answers_) TakeAnswers({bytes, static_cast<std::size_t>(n)});
    decoder_->Feed({bytes, static_cast<std::size_t>(n)}, pending_keys_);
  }
  more_waiting_ = n == static_cast<ssize_t>(sizeof bytes);
  // A full block: more may be waiting, and the character it ends with may
  // still get a combining mark.
  if (n < static_cast<ssize_t>(sizeof bytes))
    decoder_->EndOfBurst(pending_keys_);
}

void TerminalHost::TakeAnswers(std::string_view bytes) {
  answer_bytes_.append(bytes.substr(
      0, std::min(bytes.size(), kMaxAnswerBytes - answer_bytes_.size())));
  const AnswerScan scan = ScanTerminalAnswers(answer_bytes_);
  picture_->TakeAnswers(scan.answers);
  if (scan.answers.cursor_style >= 0 && !cursor_style_.empty() &&
      !cursor_style_told_) {
    // The style the terminal had is the one it gets back.
    if (const char* bytes =
            tiparm(cursor_style_.c_str(), scan.answers.cursor_style)) {
      cursor_style_back_ = bytes;
      cursor_style_told_ = true;
      PrepareCrashRestore();
    }
  }
  // The device attributes are answered last; past the bound, what comes is
  // keys.
  if (scan.answers.answered || answer_bytes_.size() >= kMaxAnswerBytes) {
    collecting_answers_ = false;
    answer_bytes_ = std::string();
  }
}

void TerminalHost::Pump(const Pc& pc) {
  TakeSignals();
  ReadTerminal(pc, false);
}

bool TerminalHost::Poll(bool with_terminal,
                        std::optional<milliseconds> timeout) {
  const auto deadline = timeout ? Now() + *timeout : Clock::time_point{};
  pollfd fds[2] = {{SignalFd(), POLLIN, 0}, {tty_fd_, POLLIN, 0}};
  while (true) {
    int wait_ms = -1;
    if (timeout) {
      const auto left = std::chrono::ceil<milliseconds>(deadline - Now());
      wait_ms = static_cast<int>(std::max<milliseconds::rep>(left.count(), 0));
    }
    const int ready = poll(fds, with_terminal ? 2 : 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    if (fds[0].revents & POLLIN) DrainSignalFd();
    terminal_ready_ = with_terminal && (fds[1].revents & POLLIN);
    if (with_terminal && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) &&
        !(fds[1].revents & POLLIN)) {
      // The terminal has gone away: end as a hang-up does.
      EndAsHangUp();
    }
    return true;
  }
}

void TerminalHost::WaitInput(Pc& pc, std::optional<milliseconds> timeout) {
  // A poll of the keyboard looks at the terminal at once; a wait looks
  // first only when the last read left bytes there, and otherwise learns
  // from its wait what has come, so a key costs one wait, one read and the
  // echo.
  const bool poll_only = timeout && timeout->count() == 0;
  TakeSignals();
  if (poll_only || more_waiting_) ReadTerminal(pc, false);
  if (pc.keys.TakeAll(pending_keys_) || poll_only) return;
  const auto deadline = timeout ? Now() + *timeout : Clock::time_point{};
  while (true) {
    Present(pc);
    // Presenting the picture reads what the terminal has sent.
    if (pc.keys.TakeAll(pending_keys_)) return;
    std::optional<milliseconds> left;
    if (timeout) {
      left = std::chrono::ceil<milliseconds>(deadline - Now());
      if (left->count() <= 0) return;
    }
    // The rest of an unfinished escape sequence gets the escape delay.
    const bool unfinished = decoder_->Incomplete();
    if (unfinished) {
      const milliseconds delay(get_escdelay());
      left = left ? std::min(*left, delay) : delay;
    }
    if (!Poll(true, left)) {
      if (!unfinished) return;
      decoder_->TimeOut(pending_keys_);
      if (pc.keys.TakeAll(pending_keys_)) return;
      continue;
    }
    TakeSignals();
    if (terminal_ready_) ReadTerminal(pc, true);
    if (pc.keys.TakeAll(pending_keys_)) return;
  }
}

void TerminalHost::Sleep(milliseconds duration) {
  TakeSignals();
  const auto deadline = Now() + duration;
  while (true) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Now());
    if (left.count() <= 0) return;
    if (Poll(false, left)) TakeSignals();
  }
}

Clock::time_point TerminalHost::Now() const { return Clock::now(); }

}  // namespace ravinelo

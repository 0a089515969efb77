// The real host: presents the emulated PC on the controlling terminal
// through ncursesw and feeds it the terminal's keys.
//
// - The terminal is /dev/tty, so standard input and output may be
//   redirected. Without a terminal the constructor throws
//   std::runtime_error with a one-line message.
// - Size: a terminal smaller than 80 x 25 is asked at start to become
//   80 x 25 (and given its size back at the end). One that stays 24 rows
//   high shows the PC's 25 rows through a view of 24 that always holds the
//   cursor's row; one smaller than 80 x 24 shows a notice instead until it
//   is large enough.
// - Text mode: the 25 x 80 cells at the top left, each byte as its
//   code-page-437 glyph, attributes in the 16 standard colours. Only what
//   changed is sent (ncurses compares with what it has drawn).
// - Modes 13 and 9: drawn by the PictureRenderer.
// - Keys: the keypad is in application mode (smkx) while the program runs,
//   so that the keys send what the terminal description lists. The
//   terminal's bytes are read and decoded by the host itself
//   (KeyDecoder), a block at a time and only while the program has few keys
//   in hand, so that pasted text waits in the terminal, not in memory.
// - Signals (sys/signals.h): SIGINT is Ctrl+Break, SIGWINCH a new size;
//   once SIGHUP or SIGTERM has asked for the end, WaitInput and Sleep throw
//   SignalStop and nothing more is drawn; a terminal that stops taking
//   bytes then has the host's writes give up and ncurses' own cut off.
//   Every other ending signal gives the terminal back before the process
//   dies.
// - A start-up that cannot get what it needs (the terminal, file
//   descriptors, a terminal description that can place the cursor) throws
//   std::runtime_error with a one-line message and leaves the terminal as it
//   was.
#ifndef RAVINELO_HOSTS_TERMINAL_TERMINAL_HOST_H_
#define RAVINELO_HOSTS_TERMINAL_TERMINAL_HOST_H_

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/colour_pairs.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/picture_renderer.h"
#include "hosts/vt/terminal_answers.h"
#include "pc/cp437.h"
#include "pc/host.h"
#include "sys/terminal_restore.h"

// ncurses' SCREEN, without its macros in every includer.
struct screen;

namespace ravinelo {

// Whether the terminal type `term` names an xterm-compatible terminal:
// xterm-*, kitty, foot, alacritty, wezterm, ghostty and their variants
// (xterm-kitty, foot-direct, ...).
bool IsXtermCompatible(std::string_view term);

// The terminal type used when the terminfo database has no entry for an
// xterm-compatible TERM.
inline constexpr char kFallbackTerminal[] = "xterm-256color";

class TerminalHost : public Host {
 public:
  // `picture` overrides the picture output detected for the terminal.
  explicit TerminalHost(std::optional<PictureOutput> picture = std::nullopt);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  void Present(const Pc& pc) override;
  void WaitInput(Pc& pc,
                 std::optional<std::chrono::milliseconds> timeout) override;
  void Sleep(std::chrono::milliseconds duration) override;
  std::chrono::steady_clock::time_point Now() const override;
  void Bell() override;
  void WriteStdout(std::string_view bytes) override;
  bool StdinIsConsole() const override;
  bool StdoutIsConsole() const override;
  void Restore() override;

  // A line for standard error once the program has ended, empty when there
  // is nothing to say: the terminal type that stood in for an unknown one.
  const std::string& end_note() const { return end_note_; }

 private:
  enum class Shown { kNothing, kText, kPicture, kNotice };
  using Clock = std::chrono::steady_clock;

  // The constructor's work once the terminal is open; Abandon undoes what
  // it got when it fails.
  void Start(std::optional<PictureOutput> picture);
  // Sets what an end by a crash signal writes to give the terminal back.
  void PrepareCrashRestore();
  void Abandon();

  // Takes what the signal handlers and the terminal have delivered: break
  // and keys into pending_keys_, resizes into redraw_all_. Throws SignalStop
  // once an end has been asked for.
  void Pump(const Pc& pc);
  void TakeSignals();
  // The terminal has gone away: the end a hang-up asks for.
  [[noreturn]] void EndAsHangUp();
  void TakeResize();
  // Reads one block of the terminal's bytes, unless `pc` and pending_keys_
  // hold enough keys already; `known_ready` when a wait has just said that
  // bytes are there.
  void ReadTerminal(const Pc& pc, bool known_ready);
  // Looks for answers to the start-up queries in what the terminal has sent
  // since them, `bytes` the latest.
  void TakeAnswers(std::string_view bytes);
  // Waits until the terminal (when `with_terminal`) or a signal has
  // something, at most `timeout` (for ever when absent). False on time-out.
  bool Poll(bool with_terminal,
            std::optional<std::chrono::milliseconds> timeout);

  // Asks a terminal smaller than 80 x 25 to become 80 x 25; returns the
  // request's time, or nothing where no request was sent.
  std::optional<Clock::time_point> AskForFullSize(QueryTarget target);
  // Waits at most kSizeWait from `asked` for the terminal to take its new
  // size.
  void AwaitFullSize(Clock::time_point asked);
  // The bytes that give the terminal back its size at the end, empty when
  // it has the size it had at start or another than the one asked for.
  std::string SizeBack() const;
  // The first PC row the terminal shows: 1 where it has all 25 rows,
  // otherwise the view's top, moved as little as holds the cursor's row.
  int ViewTop(const Pc& pc);
  void DrawText(const Pc& pc);
  void DrawNotice();
  void ShowCursor(const Pc& pc);
  int PairFor(std::uint8_t attribute);

  int tty_fd_ = -1;
  TerminalModes found_modes_;
  // The terminal's size at start, and the size it was asked for (0 x 0 when
  // it was not asked).
  int found_rows_ = 0;
  int found_columns_ = 0;
  int asked_rows_ = 0;
  int asked_columns_ = 0;
  // rmkx, sent at the end where smkx was sent at start.
  std::string keypad_off_;
  std::FILE* tty_out_ = nullptr;
  std::FILE* tty_in_ = nullptr;
  screen* screen_ = nullptr;
  bool restored_ = false;
  std::string end_note_;

  // The colour pairs of the text and of the picture. Text pairs are defined
  // afresh whenever text comes back.
  ColourPairs pairs_;
  std::unique_ptr<PictureRenderer> picture_;  // uses pairs_
  std::unique_ptr<KeyDecoder> decoder_;
  // The glyph shown for each byte: code page 437's own, or in a character
  // set that is not UTF-8 the nearest it has.
  std::array<char32_t, 256> glyphs_ = kCp437Glyphs;
  std::vector<KeyEvent> pending_keys_;
  // The start-up queries went out and not all their answers have come: what
  // the terminal has sent since, up to a bound.
  bool collecting_answers_ = false;
  std::string answer_bytes_;
  bool bell_pending_ = false;
  // The last read filled its block: more bytes may be waiting.
  bool more_waiting_ = false;
  // The last Poll found bytes from the terminal.
  bool terminal_ready_ = false;  // sounded once the display is next shown
  bool redraw_all_ = true;
  // The last resize left the terminal showing what ncurses believes.
  bool resize_kept_screen_ = false;
  Shown shown_ = Shown::kNothing;
  // The change count of each text row as it was last handed to ncurses
  // (valid while text_drawn_); only rows whose count has moved since are
  // handed again, and ncurses sends only the cells that differ from what
  // the terminal shows.
  std::array<std::uint32_t, kScreenRows> drawn_changes_{};
  bool text_drawn_ = false;
  int view_top_ = 1;  // the PC row at the terminal's top row

  // Cursor: the terminfo Ss/Se strings, and what was last shown.
  std::string cursor_style_;        // Ss with its parameter still to apply
  std::string cursor_style_reset_;  // Se
  // What gives the terminal back the cursor style it had: Ss with the style
  // the terminal reported at start, else Se.
  std::string cursor_style_back_;
  bool cursor_style_told_ = false;
  bool cursor_style_changed_ = false;
  int cursor_visibility_ = -1;
  int cursor_style_shown_ = -1;
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_TERMINAL_HOST_H_

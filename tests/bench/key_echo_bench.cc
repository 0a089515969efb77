// Keys at the main menu of the real program on a pseudo-terminal, read from
// the terminal's side:
//   - time from a key written to the first byte of its echo, over at least
//     1,000 keys (a digit and Backspace in turn), median and 99th
//     percentile, beside the raw-echo floor and a minimal ncurses echo
//     program that take the same keys in the same rounds; and the processor
//     time per key of each (all threads);
//   - bytes per typed character, per Backspace, per menu redraw after the
//     reply 1, and for a resize from 80 x 25 to 100 x 30 against one full
//     repaint (the menu drawn on a cleared screen).
// Targets: median at most 1.1 x the ncurses program; 1, 3 and 40 bytes;
// a resize at most 1.15 x a full repaint (2 x in tmux and GNU screen, whose
// entries lack bce). Figures are printed; a missed
// target does not fail the run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/pty_program.h"

namespace ravinelo::bench {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr int kRounds = 1000;  // keys per program
constexpr microseconds kEchoQuiet{2000};

struct Contender {
  const char* name;
  std::unique_ptr<PtyProgram> program;
  std::vector<double> latencies_us;
  double processor_seconds = 0;
};

PtyOptions Ravinelo(const char* term, const char* sty = nullptr) {
  PtyOptions options;
  options.argv = {RAVINELO_BINARY};
  options.environment = {{"TERM", term}};
  if (sty != nullptr) options.environment["STY"] = sty;
  return options;
}

PtyOptions Helper(const char* path) {
  PtyOptions options;
  options.argv = {path};
  options.environment = {{"TERM", "xterm-256color"}};
  return options;
}

void MeasureLatency() {
  std::vector<Contender> contenders;
  contenders.push_back({"raw echo (floor)",
                        std::make_unique<PtyProgram>(Helper(RAW_ECHO_BINARY)),
                        {}});
  contenders.push_back(
      {"minimal ncurses echo (peer)",
       std::make_unique<PtyProgram>(Helper(NCURSES_ECHO_BINARY)),
       {}});
  contenders.push_back(
      {"ravinelo at its menu",
       std::make_unique<PtyProgram>(Ravinelo("xterm-256color")),
       {}});
  if (!ReachMenu(*contenders[2].program)) {
    std::printf("ravinelo did not reach its menu\n");
    return;
  }
  for (Contender& c : contenders) {
    c.program->Drain(milliseconds(100), milliseconds(1000));
    c.processor_seconds = c.program->ProcessorSeconds();
  }
  for (int round = 0; round < kRounds; ++round) {
    const char* key = round % 2 == 0 ? "5" : "\x7f";
    // A different one goes first in each round, so that a change in the
    // machine's load falls on all alike.
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      Contender& c = contenders[(i + round) % contenders.size()];
      c.program->Write(key);
      const double seconds =
          c.program->FirstByte(milliseconds(2000), nullptr).count();
      c.program->Drain(kEchoQuiet, milliseconds(500));
      if (seconds >= 0) c.latencies_us.push_back(seconds * 1e6);
    }
  }
  std::printf("key to echo, %d keys each (a digit and Backspace in turn)\n",
              kRounds);
  std::printf("  %-30s %10s %10s %12s %14s\n", "program", "median_us", "p99_us",
              "x_ncurses", "cpu_us_per_key");
  const Spread peer = SpreadOf(contenders[1].latencies_us);
  for (Contender& c : contenders) {
    const Spread spread = SpreadOf(c.latencies_us);
    const double cpu =
        (c.program->ProcessorSeconds() - c.processor_seconds) / kRounds * 1e6;
    std::printf("  %-30s %10.1f %10.1f %12.2f %14.1f\n", c.name, spread.median,
                spread.p99, spread.median / peer.median, cpu);
  }
  std::printf("  target: ravinelo median at most 1.1 x the ncurses echo\n");
}

// Bytes of the reply to `keys`, read until the program has gone quiet.
std::size_t ReplyBytes(const PtyProgram& program, const char* keys) {
  program.Write(keys);
  return program.Drain(milliseconds(30), milliseconds(2000)).bytes.size();
}

std::size_t Median(std::vector<std::size_t> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void MeasureBytes(const char* term, const char* sty = nullptr) {
  PtyProgram program(Ravinelo(term, sty));
  if (!WaitForTitle(program)) return;
  program.Write(" ");
  const Received menu = program.ReadUntil("9. Poistu.", milliseconds(20000));
  const Received rest = program.Drain(milliseconds(100), milliseconds(2000));
  // One full repaint: the menu drawn on a blank screen, from the cursor's
  // move to the top left before its first line (where the screen is
  // cleared) to the end of its update.
  const std::size_t first_line = menu.bytes.find("Ravinelo Version");
  const std::size_t home = first_line == std::string::npos
                               ? std::string::npos
                               : menu.bytes.rfind("\x1b[H", first_line);
  if (home == std::string::npos) {
    std::printf("%s: the menu was not drawn from the top left\n", term);
    return;
  }
  const std::size_t full_repaint = menu.bytes.size() - home + rest.bytes.size();

  std::vector<std::size_t> typed, backspace, redraw;
  for (int i = 0; i < 10; ++i) {
    typed.push_back(ReplyBytes(program, "5"));
    backspace.push_back(ReplyBytes(program, "\x7f"));
  }
  for (int i = 0; i < 6; ++i) {
    ReplyBytes(program, "1");
    redraw.push_back(ReplyBytes(program, "\r"));
  }
  program.Resize(100, 30);
  const std::size_t resize =
      program.Drain(milliseconds(200), milliseconds(3000)).bytes.size();
  program.Resize(80, 25);
  program.Drain(milliseconds(200), milliseconds(3000));

  std::printf("bytes sent, TERM=%s%s (medians)\n", term,
              sty != nullptr ? " in GNU screen" : "");
  std::printf("  %-44s %8zu  (target 1)\n", "typed character", Median(typed));
  std::printf("  %-44s %8zu  (target at most 3)\n", "Backspace",
              Median(backspace));
  std::printf("  %-44s %8zu  (target at most 40)\n",
              "menu redrawn after the reply 1", Median(redraw));
  std::printf("  %-44s %8zu\n", "one full repaint (baseline)", full_repaint);
  // A multiplexer's entry lacks bce: at most 2 x there.
  const bool multiplexer = std::string_view(term) != "xterm-256color";
  std::printf("  %-44s %8zu  = %.2f x (target at most %s x)\n",
              "resize 80 x 25 to 100 x 30", resize,
              static_cast<double>(resize) / static_cast<double>(full_repaint),
              multiplexer ? "2" : "1.15");
}

}  // namespace
}  // namespace ravinelo::bench

int main() {
  using namespace ravinelo::bench;
  MeasureLatency();
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    MeasureBytes(term);
  }
  MeasureBytes("screen-256color", "1.bench");
  return 0;
}

#include "hosts/vt/terminal_answers.h"

#include <charconv>
#include <vector>

#include "hosts/vt/escape_framer.h"

namespace ravinelo {
namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kStringTerminator = "\x1b\\";

// The body of a string sequence: after ESC and its introducer, before the
// string terminator.
std::string_view StringBody(std::string_view sequence) {
  return sequence.substr(2, sequence.size() - 2 - kStringTerminator.size());
}

// The numbers of a parameter string such as "63;1;2;4"; an empty or
// malformed one counts as -1.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers;
  while (true) {
    const std::size_t end = parameters.find(';');
    const std::string_view item = parameters.substr(0, end);
    int value = -1;
    const auto [rest, error] =
        std::from_chars(item.data(), item.data() + item.size(), value);
    if (error != std::errc() || rest != item.data() + item.size()) value = -1;
    numbers.push_back(value);
    if (end == std::string_view::npos) return numbers;
    parameters.remove_prefix(end + 1);
  }
}

// A DCS answer: XTGETTCAP ("1+r" and hex names, each with "=" and its
// value), DECRQSS of the attributes ("1$r", the attributes, "m") or of the
// cursor style ("1$r", the style, " q").
void ReadDeviceControl(std::string_view body, TerminalAnswers& answers) {
  if (body.starts_with("1+r")) {
    body.remove_prefix(3);
    while (!body.empty()) {
      const std::string_view item = body.substr(0, body.find(';'));
      const std::string_view name = item.substr(0, item.find('='));
      // "RGB" and "Tc", in hex.
      if (name == "524742" || name == "5463") answers.direct_colour = true;
      if (item.size() == body.size()) break;
      body.remove_prefix(item.size() + 1);
    }
  } else if (body.starts_with("1$r") && body.ends_with(" q")) {
    const std::vector<int> style = Numbers(body.substr(3, body.size() - 3 - 2));
    if (style.size() == 1 && style[0] >= 0 && style[0] <= 99) {
      answers.cursor_style = style[0];
    }
  } else if (body.starts_with("1$r") && body.ends_with("m")) {
    // The background set to (1, 2, 3) before the question was kept as 24-bit
    // colour, not turned into a palette colour.
    if (body.find("48:2:") != std::string_view::npos ||
        body.find("48;2;") != std::string_view::npos) {
      answers.direct_colour = true;
    }
  }
}

// Reads the complete sequence `sequence` (from its ESC on) of `kind` into
// `answers`; false when it is no answer.
bool ReadAnswer(EscapeKind kind, std::string_view sequence,
                TerminalAnswers& answers) {
  switch (kind) {
    case EscapeKind::kCsi: {
      // CSI 6 ; height ; width t (a cell) or CSI 4 ; height ; width t (the
      // text area), in pixels.
      if (sequence.size() >= 4 && sequence[2] != '?' &&
          sequence.back() == 't') {
        const std::vector<int> numbers =
            Numbers(sequence.substr(2, sequence.size() - 3));
        if (numbers.size() != 3 || numbers[1] <= 0 || numbers[2] <= 0) {
          return false;
        }
        if (numbers[0] == 6) {
          answers.cell_height = numbers[1];
          answers.cell_width = numbers[2];
          return true;
        }
        if (numbers[0] == 4) {
          answers.area_height = numbers[1];
          answers.area_width = numbers[2];
          return true;
        }
        return false;
      }
      // CSI ? parameters, then c (device attributes) or S (XTSMGRAPHICS).
      if (sequence.size() < 4 || sequence[2] != '?') return false;
      const char final_byte = sequence.back();
      const std::vector<int> numbers =
          Numbers(sequence.substr(3, sequence.size() - 4));
      if (final_byte == 'c') {
        answers.answered = true;
        // The first number is the terminal's class; the rest its features.
        for (std::size_t k = 1; k < numbers.size(); ++k) {
          if (numbers[k] == 4) answers.sixel = true;
        }
        return true;
      }
      if (final_byte == 'S') {
        // Item 1 (colour registers), status 0 (success), the number.
        if (numbers.size() == 3 && numbers[0] == 1 && numbers[1] == 0 &&
            numbers[2] > 0) {
          answers.sixel_registers = numbers[2];
        }
        return true;
      }
      return false;
    }
    case EscapeKind::kApc: {
      // kitty's answer to the query of image 31.
      const std::string_view body = StringBody(sequence);
      if (body.starts_with("Gi=31;") && body.ends_with(";OK")) {
        answers.kitty = true;
      }
      return true;
    }
    case EscapeKind::kDcs:
      ReadDeviceControl(StringBody(sequence), answers);
      return true;
    case EscapeKind::kSs3:
    case EscapeKind::kOsc:
      return false;
  }
  return false;
}

}  // namespace

std::string TerminalQueries(QueryTarget target, bool cell_size) {
  constexpr std::string_view kKittyQuery =
      "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  constexpr std::string_view kCapabilityQueries =
      "\x1bP+q524742\x1b\\"  // XTGETTCAP RGB
      "\x1bP+q5463\x1b\\";   // XTGETTCAP Tc
  constexpr std::string_view kColourReadBack =
      "\x1b[48:2::1:2:3m\x1bP$qm\x1b\\\x1b[m";  // a direct colour
  constexpr std::string_view kSixelRegisters = "\x1b[?1;1;0S";
  constexpr std::string_view kCursorStyleQuery = "\x1bP$q q\x1b\\";
  constexpr std::string_view kCellSize = "\x1b[16t\x1b[14t";
  constexpr std::string_view kDeviceAttributes = "\x1b[c";
  std::string queries;
  if (target == QueryTarget::kTerminal || target == QueryTarget::kKitty) {
    queries += kKittyQuery;
  }
  if (target == QueryTarget::kTerminal || target == QueryTarget::kMultiplexer) {
    queries += kCapabilityQueries;
  }
  const bool windows = target == QueryTarget::kWindowsConsole;
  if (target != QueryTarget::kLinuxConsole && !windows) {
    queries += kColourReadBack;
  }
  if (target == QueryTarget::kTerminal || target == QueryTarget::kMultiplexer ||
      windows) {
    queries += kSixelRegisters;
  }
  if (target != QueryTarget::kLinuxConsole && !windows) {
    queries += kCursorStyleQuery;
  }
  if (cell_size && target != QueryTarget::kLinuxConsole) queries += kCellSize;
  queries += kDeviceAttributes;
  return queries;
}

bool TooFewSixelRegisters(const TerminalAnswers& answers) {
  constexpr int kSixelRegistersNeeded = 256;
  return answers.sixel_registers > 0 &&
         answers.sixel_registers < kSixelRegistersNeeded;
}

AnswerScan ScanTerminalAnswers(std::string_view bytes) {
  AnswerScan scan;
  EscapeFramer framer({EscapeKind::kCsi, EscapeKind::kSs3, EscapeKind::kDcs,
                       EscapeKind::kOsc, EscapeKind::kApc});
  std::size_t start = 0;  // where the sequence in hand began
  std::size_t i = 0;
  while (i < bytes.size()) {
    switch (framer.Take(static_cast<unsigned char>(bytes[i]))) {
      case EscapeFramer::Step::kOutside:
        scan.keys += bytes[i];
        break;
      case EscapeFramer::Step::kEscape:
        start = i;
        break;
      case EscapeFramer::Step::kInside:
        break;
      case EscapeFramer::Step::kNoSequence:
        scan.keys += kEscape;
        continue;  // the byte again, outside
      case EscapeFramer::Step::kEnd: {
        const std::string_view sequence = bytes.substr(start, i + 1 - start);
        if (!ReadAnswer(framer.kind(), sequence, scan.answers)) {
          scan.keys.append(sequence);
        }
        break;
      }
      case EscapeFramer::Step::kBroken:
        // What came of it is no answer. An ESC that broke off a string
        // begins anew.
        if (framer.Escaped()) {
          scan.keys.append(bytes.substr(start, i - 1 - start));
          start = i - 1;
        } else {
          scan.keys.append(bytes.substr(start, i - start));
        }
        continue;  // the byte again
    }
    ++i;
  }
  // An answer cut off at the end.
  if (framer.InSequence()) scan.keys.append(bytes.substr(start));
  return scan;
}

}  // namespace ravinelo

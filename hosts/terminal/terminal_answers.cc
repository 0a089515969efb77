#include "hosts/terminal/terminal_answers.h"

#include <charconv>
#include <vector>

namespace ravinelo {
namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kStringTerminator = "\x1b\\";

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
// value) or DECRQSS of the attributes ("1$r", the attributes, "m").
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
  } else if (body.starts_with("1$r") && body.ends_with("m")) {
    // The background set to (1, 2, 3) before the question was kept as 24-bit
    // colour, not turned into a palette colour.
    if (body.find("48:2:") != std::string_view::npos ||
        body.find("48;2;") != std::string_view::npos) {
      answers.direct_colour = true;
    }
  }
}

}  // namespace

std::string TerminalQueries(QueryTarget target) {
  constexpr std::string_view kKittyQuery =
      "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  constexpr std::string_view kColourQueries =
      "\x1bP+q524742\x1b\\"                    // XTGETTCAP RGB
      "\x1bP+q5463\x1b\\"                      // XTGETTCAP Tc
      "\x1b[48:2::1:2:3m\x1bP$qm\x1b\\\x1b[m"  // a direct colour, read back
      "\x1b[?1;1;0S";                          // sixel colour registers
  constexpr std::string_view kDeviceAttributes = "\x1b[c";
  std::string queries;
  if (target == QueryTarget::kTerminal) queries += kKittyQuery;
  if (target != QueryTarget::kLinuxConsole) queries += kColourQueries;
  queries += kDeviceAttributes;
  return queries;
}

AnswerScan ScanTerminalAnswers(std::string_view bytes) {
  AnswerScan scan;
  TerminalAnswers& answers = scan.answers;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char kind = i + 1 < bytes.size() ? bytes[i + 1] : '\0';
    if (bytes[i] != kEscape || (kind != '[' && kind != 'P' && kind != '_')) {
      scan.keys += bytes[i++];
      continue;
    }
    if (kind == '[') {
      // CSI ? parameters, then c (device attributes) or S (XTSMGRAPHICS).
      if (i + 2 < bytes.size() && bytes[i + 2] != '?') {
        scan.keys += bytes[i++];
        continue;
      }
      std::size_t end = i + 3;
      while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) {
        ++end;
      }
      if (end >= bytes.size()) {  // cut off
        scan.keys.append(bytes.substr(i));
        break;
      }
      const std::vector<int> numbers =
          Numbers(bytes.substr(i + 3, end - (i + 3)));
      if (bytes[end] == 'c') {
        answers.answered = true;
        // The first number is the terminal's class; the rest its features.
        for (std::size_t k = 1; k < numbers.size(); ++k) {
          if (numbers[k] == 4) answers.sixel = true;
        }
      } else if (bytes[end] == 'S') {
        // Item 1 (colour registers), status 0 (success), the number.
        if (numbers.size() == 3 && numbers[0] == 1 && numbers[1] == 0 &&
            numbers[2] > 0) {
          answers.sixel_registers = numbers[2];
        }
      } else {
        scan.keys.append(bytes.substr(i, end + 1 - i));
      }
      i = end + 1;
      continue;
    }
    // DCS or APC, to the string terminator.
    const std::size_t end = bytes.find(kStringTerminator, i + 2);
    if (end == std::string_view::npos) {
      scan.keys.append(bytes.substr(i));
      break;
    }
    const std::string_view body = bytes.substr(i + 2, end - (i + 2));
    if (kind == '_') {
      // kitty's answer to the query of image 31.
      if (body.starts_with("Gi=31;") && body.ends_with(";OK")) {
        answers.kitty = true;
      }
    } else {
      ReadDeviceControl(body, answers);
    }
    i = end + kStringTerminator.size();
  }
  return scan;
}

}  // namespace ravinelo

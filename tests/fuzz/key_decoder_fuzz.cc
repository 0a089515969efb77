// Terminal input bytes into the key decoder, with the keys of the xterm and
// the Linux console terminfo entries: any bytes, split between two reads
// anywhere, decode as when they come whole, give at most one key per byte,
// and leave nothing unfinished once the escape delay has passed.
#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "hosts/terminal/key_decoder.h"

namespace {

using ravinelo::KeyDecoder;
using ravinelo::KeyEvent;
using ravinelo::KeySequence;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<KeySequence> SequencesOf(const char* term) {
  const int fd = open("/dev/null", O_WRONLY);
  int error = 0;
  std::vector<KeySequence> sequences;
  if (setupterm(term, fd, &error) == OK) {
    sequences = ravinelo::TerminfoKeySequences();
    del_curterm(cur_term);
  }
  close(fd);
  Check(!sequences.empty());
  return sequences;
}

std::vector<KeySequence> g_terminals[2];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  g_terminals[0] = SequencesOf("xterm-256color");
  g_terminals[1] = SequencesOf("linux");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the terminal and where the read splits.
  const std::vector<KeySequence>& sequences = g_terminals[data[0] & 1];
  const std::string_view input(reinterpret_cast<const char*>(data + 2),
                               size - 2);
  const std::size_t split =
      input.empty() ? 0 : (data[1] * 257u + data[0]) % (input.size() + 1);

  KeyDecoder whole(sequences);
  std::vector<KeyEvent> whole_keys;
  whole.Feed(input, whole_keys);
  whole.EndOfBurst(whole_keys);

  KeyDecoder parts(sequences);
  std::vector<KeyEvent> parts_keys;
  parts.Feed(input.substr(0, split), parts_keys);
  parts.Feed(input.substr(split), parts_keys);
  parts.EndOfBurst(parts_keys);

  Check(whole_keys == parts_keys);
  Check(whole.Incomplete() == parts.Incomplete());
  whole.TimeOut(whole_keys);
  Check(!whole.Incomplete());
  Check(whole_keys.size() <= input.size());
  for (const KeyEvent& key : whole_keys) Check(!key.is_break);
  return 0;
}

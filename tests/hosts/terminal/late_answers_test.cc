// The terminal's answers among the keys: what the answer scan leaves, and
// what comes after the wait for the answers, go to the key decoder, which
// must give the typed keys alone.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "hosts/vt/terminal_answers.h"

namespace ravinelo {
namespace {

TEST(LateAnswersTest, SplitOverReadsKeysAmongThemAndLateAnswers) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // Keys typed before, between and after the answers: x, Up, y and Enter.
  const std::string whole =
      "x\x1b[A\x1bP1$r0;48:2::1:2:3m\x1b\\y\x1b[?1;0;1024S"
      "\x1b[?63;1;2;4;6;9c\r";
  const std::vector<KeyEvent> typed = {
      {'x', 0x2D}, {0, 0x48}, {'y', 0x15}, {0x0D, 0x1C}};
  const AnswerScan all = ScanTerminalAnswers(whole);
  EXPECT_TRUE(all.answers.answered);
  EXPECT_TRUE(all.answers.sixel);
  EXPECT_TRUE(all.answers.direct_colour);
  EXPECT_EQ(all.answers.sixel_registers, 1024);
  EXPECT_EQ(all.keys, "x\x1b[Ay\r");
  // The bytes cut anywhere, as the wait for the answers ends: what came so
  // far is read as answers, and what is not yet whole goes with the rest,
  // arriving late, to the key decoder. Only the typed keys come out, and
  // nothing counts as answered before the device attributes are whole.
  const std::size_t attributes_end = whole.size() - 1;
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    const AnswerScan part = ScanTerminalAnswers(whole.substr(0, cut));
    EXPECT_EQ(part.answers.answered, cut >= attributes_end) << cut;
    KeyDecoder decoder({});
    std::vector<KeyEvent> keys;
    decoder.Feed(part.keys, keys);
    decoder.EndOfBurst(keys);
    decoder.Feed(whole.substr(cut), keys);
    decoder.EndOfBurst(keys);
    if (decoder.Incomplete()) decoder.TimeOut(keys);
    EXPECT_EQ(keys, typed) << "cut at " << cut;
  }
}

// The pixel sizes of a cell and of the text area, late: no key at all.
TEST(LateAnswersTest, SizesArriveAsNoKey) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  KeyDecoder decoder({});
  std::vector<KeyEvent> keys;
  decoder.Feed("\x1b[6;17;9t\x1b[4;425;720t", keys);
  decoder.EndOfBurst(keys);
  EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace ravinelo

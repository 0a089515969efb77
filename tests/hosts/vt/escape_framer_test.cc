// The framing of escape sequences, as both the key decoder and the answer
// scanner see it.
#include "hosts/vt/escape_framer.h"

#include <gtest/gtest.h>

#include <string>

namespace ravinelo {
namespace {

// What the framer makes of `bytes`: each byte outside a sequence as it is,
// each sequence as [kind:bytes] when it ends, [kind:bytes... when it breaks
// off and [kind:bytes? when the bytes end inside it; ESC with a byte that
// begins none as <ESC>.
std::string Framed(const std::string& bytes) {
  EscapeFramer framer({EscapeKind::kCsi, EscapeKind::kSs3, EscapeKind::kDcs,
                       EscapeKind::kOsc, EscapeKind::kApc});
  const auto name = [&] {
    static const char* const kNames[] = {"CSI", "SS3", "DCS", "OSC", "APC"};
    return std::string(kNames[static_cast<int>(framer.kind())]) + ":";
  };
  std::string framed;
  std::string sequence;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char byte = bytes[i];
    switch (framer.Take(static_cast<unsigned char>(byte))) {
      case EscapeFramer::Step::kOutside:
        framed += byte;
        break;
      case EscapeFramer::Step::kEscape:
        sequence = "ESC";
        break;
      case EscapeFramer::Step::kInside:
        sequence += byte == '\x1b' ? std::string("ESC") : std::string(1, byte);
        break;
      case EscapeFramer::Step::kEnd:
        framed += "[" + name() + sequence + byte + "]";
        break;
      case EscapeFramer::Step::kNoSequence:
        framed += "<ESC>";
        continue;
      case EscapeFramer::Step::kBroken:
        if (framer.Escaped()) {
          sequence.resize(sequence.size() - 3);  // that ESC begins anew
          framed += "[" + name() + sequence + "...";
          sequence = "ESC";
        } else {
          framed += "[" + name() + sequence + "...";
        }
        continue;
    }
    ++i;
  }
  if (framer.InSequence()) {
    framed += framer.Escaped() ? "[ESC?" : "[" + name() + sequence + "?";
  }
  return framed;
}

TEST(EscapeFramerTest, EachFormBeginsContinuesAndEnds) {
  const struct {
    const char* what;
    std::string bytes;
    std::string framed;
  } kCases[] = {
      {"a key", "a\x1b[1;5Ab", "a[CSI:ESC[1;5A]b"},
      {"SS3", "\x1bOP", "[SS3:ESCOP]"},
      {"SS3 with a parameter", "\x1bO5P", "[SS3:ESCO5P]"},
      {"intermediate bytes", "\x1b[ q", "[CSI:ESC[ q]"},
      {"a final byte at once", "\x1b[[", "[CSI:ESC[[]"},
      {"DCS to ST", "\x1bP1$r0m\x1b\\x", "[DCS:ESCP1$r0mESC\\]x"},
      {"APC to ST", "\x1b_Gi=31;OK\x1b\\", "[APC:ESC_Gi=31;OKESC\\]"},
      {"OSC to BEL", "\x1b]11;rgb:0/0/0\a", "[OSC:ESC]11;rgb:0/0/0\a]"},
      {"OSC to ST", "\x1b]0;t\x1b\\", "[OSC:ESC]0;tESC\\]"},
      {"BEL inside a DCS", "\x1bPa\ab\x1b\\", "[DCS:ESCPa\abESC\\]"},
      {"ESC with a character", "\x1bx", "<ESC>x"},
      {"ESC ESC", "\x1b\x1b[A", "<ESC>[CSI:ESC[A]"},
      {"a control sequence broken by a control byte", "\x1b[1;\r",
       "[CSI:ESC[1;...\r"},
      {"broken by ESC", "\x1b[1\x1b[B", "[CSI:ESC[1...[CSI:ESC[B]"},
      {"broken by DEL", "\x1b[\x7f", "[CSI:ESC[...\x7f"},
      {"a string broken by another sequence", "\x1bPab\x1b[A",
       "[DCS:ESCPab...[CSI:ESC[A]"},
      {"cut at the end", "x\x1b[12", "x[CSI:ESC[12?"},
      {"ESC at the end", "x\x1b", "x[ESC?"},
      {"a string cut at its ESC", "\x1b_a\x1b", "[APC:ESC_aESC?"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Framed(c.bytes), c.framed) << c.what;
  }
}

// A string is given up after kMaxString bytes: the next byte is outside.
TEST(EscapeFramerTest, AStringStopsAtItsLimit) {
  const std::string body(EscapeFramer::kMaxString, 'x');
  EXPECT_EQ(Framed("\x1bP" + body + "\x1b\\"), "[DCS:ESCP" + body + "ESC\\]");
  EXPECT_EQ(Framed("\x1bP" + body + "yz"), "[DCS:ESCP" + body + "...yz");
}

// A reader frames only the kinds it reads; the others are ESC with a byte.
TEST(EscapeFramerTest, OnlyTheKindsItReads) {
  EscapeFramer framer({EscapeKind::kCsi});
  EXPECT_EQ(framer.Take('\x1b'), EscapeFramer::Step::kEscape);
  EXPECT_EQ(framer.Take(']'), EscapeFramer::Step::kNoSequence);
  EXPECT_FALSE(framer.InSequence());
  EXPECT_EQ(framer.Take('\x1b'), EscapeFramer::Step::kEscape);
  EXPECT_EQ(framer.Take('['), EscapeFramer::Step::kInside);
  EXPECT_EQ(framer.Take('A'), EscapeFramer::Step::kEnd);
  // A longer sequence that the caller knows begins with it goes on.
  framer.Continue();
  EXPECT_TRUE(framer.InSequence());
  EXPECT_EQ(framer.Take('B'), EscapeFramer::Step::kEnd);
  EXPECT_EQ(framer.length(), 4u);
}

}  // namespace
}  // namespace ravinelo

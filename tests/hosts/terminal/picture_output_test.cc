// The choice of the picture output from what the terminal offers.
#include "hosts/terminal/picture_output.h"

#include <gtest/gtest.h>

#include <string_view>

namespace ravinelo {
namespace {

// Each row is turned into a TerminalAbilities and put to ChoosePictureOutput. Without pixels the
// choice is bounded by both sides: "21" with 16 curses colours gives 16, and "1" with 256 gives 16
// as well. Direct colour is the exception, as "d21" with 256 is still true colour.
TEST(ChoosePictureOutputTest, PixelsFirstThenTheColoursBothSidesHave) {
  // What chafa's detection says (k kitty, s sixel, i iTerm2, m inside a
  // multiplexer, a sixel in the terminal's own answer, d direct colour, 2 256
  // colours, 1 16), what terminfo says (curses colours), and the output.
  const struct {
    // Only the presence of a letter counts, so the order within the string is free.
    const char* offered;
    int curses_colours;
    PictureOutput output;
    const char* why;
  } cases[] = {
      {"ksi", 8, PictureOutput::kKitty, "kitty before sixel, any colours"},
      {"si", 0, PictureOutput::kSixel, "sixel before iTerm2"},
      {"i", 0, PictureOutput::kIterm2, "iTerm2's images"},
      {"skm2", 256, PictureOutput::kColours240,
       "inside tmux: symbols, whatever the outer terminal could show"},
      {"skma2", 256, PictureOutput::kSixel,
       "inside tmux that answered sixel itself: sixel"},
      {"d2", 1 << 24, PictureOutput::kTrueColour, "a direct-colour entry"},
      {"d21", 256, PictureOutput::kTrueColour,
       "chafa sees true colour, terminfo offers 256: true colour"},
      {"21", 256, PictureOutput::kColours240, "256 colours on both sides"},
      {"21", 16, PictureOutput::kColours16, "terminfo has only 16"},
      {"1", 256, PictureOutput::kColours16, "chafa knows only 16"},
      {"21", 8, PictureOutput::kColours8, "terminfo has only 8"},
      {"21", 0, PictureOutput::kMonochrome,
       "chafa's fallback claims colours on a terminal without any"},
  };
  for (const auto& c : cases) {
    const std::string_view offered = c.offered;
    const auto has = [&](char what) {
      return offered.find(what) != std::string_view::npos;
    };
    // Made anew for each row, so that no ability carries over from the row before.
    TerminalAbilities a;
    a.kitty = has('k');
    a.sixel = has('s');
    a.iterm2 = has('i');
    a.multiplexer = has('m');
    a.sixel_answered = has('a');
    a.direct_colour = has('d');
    a.colours_256 = has('2');
    a.colours_16 = has('1');
    a.curses_colours = c.curses_colours;
    EXPECT_EQ(ChoosePictureOutput(a), c.output) << c.why;
  }
}

// Each row applies the answers to what was detected and then checks the resulting choice. With 255
// registers sixel is ruled out and xterm falls back to its true colour; a count of 0 stands for
// not told and leaves sixel in place.
TEST(ApplyTerminalAnswersTest, AnswersAddToTheEnvironment) {
  // What chafa detected from the environment for xterm (true colour, no
  // pixels) and for mlterm (sixel), and ncurses' 256 colours.
  TerminalAbilities xterm;
  xterm.direct_colour = xterm.colours_256 = true;
  xterm.curses_colours = 256;
  // Copied from xterm, so it has true colour to fall back on when 16 registers rule out the sixel
  // that was detected.
  TerminalAbilities mlterm = xterm;
  mlterm.sixel = true;
  TerminalAbilities in_tmux;
  // No direct colour here, so without a sixel answer the choice ends at kColours240.
  in_tmux.multiplexer = in_tmux.colours_256 = true;
  in_tmux.curses_colours = 256;
  TerminalAbilities plain_xterm;  // TERM=xterm: 8 colours
  plain_xterm.curses_colours = 8;
  const struct {
    const char* what;
    TerminalAbilities detected;
    // Filled by position: answered, sixel, kitty, direct colour, sixel registers. The first four
    // are all bools, so a change of their order in the struct would still compile and quietly
    // alter what these rows mean.
    TerminalAnswers answers;
    PictureOutput output;
  } cases[] = {
      {"no answer", xterm, {}, PictureOutput::kTrueColour},
      {"xterm -ti vt340",
       xterm,
       {true, true, false, true, 1024},
       PictureOutput::kSixel},
      {"registers not told",
       xterm,
       {true, true, false, false, 0},
       PictureOutput::kSixel},
      // The picture names all 256 registers: 256 are enough, 255 are not.
      {"exactly 256 registers",
       xterm,
       {true, true, false, true, 256},
       PictureOutput::kSixel},
      {"255 registers",
       xterm,
       {true, true, false, true, 255},
       PictureOutput::kTrueColour},
      {"16 registers only",
       xterm,
       {true, true, false, true, 16},
       PictureOutput::kTrueColour},
      {"16 registers only, the environment said sixel",
       mlterm,
       {true, false, false, false, 16},
       PictureOutput::kTrueColour},
      {"kitty", xterm, {true, false, true, true, 0}, PictureOutput::kKitty},
      {"xterm under TERM=xterm draws 24-bit colour",
       plain_xterm,
       {true, false, false, true, 0},
       PictureOutput::kTrueColour},
      {"tmux with sixel of its own",
       in_tmux,
       {true, true, false, false, 0},
       PictureOutput::kSixel},
      {"tmux",
       in_tmux,
       {true, false, false, false, 0},
       PictureOutput::kColours240},
  };
  for (const auto& c : cases) {
    // A copy, because ApplyTerminalAnswers changes the abilities in place and the row is const.
    TerminalAbilities abilities = c.detected;
    ApplyTerminalAnswers(c.answers, abilities);
    EXPECT_EQ(ChoosePictureOutput(abilities), c.output) << c.what;
  }
}

}  // namespace
}  // namespace ravinelo

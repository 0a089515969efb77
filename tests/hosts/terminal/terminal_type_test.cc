// Which terminal types stand in as xterm-256color when this machine has no
// terminfo entry for them.
#include <gtest/gtest.h>

#include "hosts/terminal/terminal_host.h"

namespace ravinelo {
namespace {

TEST(IsXtermCompatibleTest, XtermFamiliesAndTheirVariants) {
  for (const char* term :
       {"xterm", "xterm-256color", "xterm-kitty", "xterm-ghostty", "kitty",
        "kitty-direct", "foot", "foot-direct", "foot+base", "alacritty",
        "alacritty-direct", "wezterm", "ghostty"}) {
    EXPECT_TRUE(IsXtermCompatible(term)) << term;
  }
  for (const char* term :
       {"", "dumb", "vt100", "linux", "screen-256color", "tmux-256color",
        "xtermish", "kittycat", "footer", "rxvt-unicode", "ansi", "xterm_"}) {
    EXPECT_FALSE(IsXtermCompatible(term)) << term;
  }
}

}  // namespace
}  // namespace ravinelo

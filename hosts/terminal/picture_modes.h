// The picture modes of --picture=MODE: one table from which the command
// line takes the names it accepts, its error and help texts, and the picture
// output that each name stands for.
#ifndef RAVINELO_HOSTS_TERMINAL_PICTURE_MODES_H_
#define RAVINELO_HOSTS_TERMINAL_PICTURE_MODES_H_

#include <array>
#include <optional>
#include <string_view>

#include "hosts/terminal/picture_output.h"
#include "sys/messages.h"

namespace ravinelo {

struct PictureMode {
  std::string_view name;  // as given after --picture=
  std::string_view help;  // what the mode draws, a few words (a message)
  // The output it forces; none for the one detected for the terminal.
  std::optional<PictureOutput> output;
};

inline constexpr std::array<PictureMode, 9> kPictureModes = {{
    {"auto", MessageText("the best the terminal offers (the default)"),
     std::nullopt},
    {"kitty", MessageText("kitty's graphics protocol"), PictureOutput::kKitty},
    {"sixel", MessageText("sixel graphics"), PictureOutput::kSixel},
    {"iterm", MessageText("iTerm2's inline images"), PictureOutput::kIterm2},
    {"truecolor", MessageText("block symbols in 24-bit colour"),
     PictureOutput::kTrueColour},
    {"256", MessageText("block symbols in 256 colours"),
     PictureOutput::kColours240},
    {"16", MessageText("block symbols in 16 colours"),
     PictureOutput::kColours16},
    {"8", MessageText("block symbols in 8 colours"), PictureOutput::kColours8},
    {"none", MessageText("no picture, a black screen (a slow link)"),
     PictureOutput::kNone},
}};

// The mode called `name` (names are exact, small letters), or nullptr.
constexpr const PictureMode* FindPictureMode(std::string_view name) {
  for (const PictureMode& mode : kPictureModes) {
    if (mode.name == name) return &mode;
  }
  return nullptr;
}

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_PICTURE_MODES_H_

// The ways a picture reaches a terminal, which --picture chooses among and
// the terminal modules are given.
#ifndef RAVINELO_HOSTS_MODULE_PICTURE_OUTPUTS_H_
#define RAVINELO_HOSTS_MODULE_PICTURE_OUTPUTS_H_

namespace ravinelo {

// How a picture reaches the terminal, best first.
enum class PictureOutput {
  kKitty,  // pixel protocols
  kSixel,
  kIterm2,
  kTrueColour,  // block symbols in direct colour
  kColours240,  // the 256-colour cube and grey ramp, without the 16
  kColours16,
  kColours8,
  kMonochrome,  // symbols in the terminal's own colours
  kNone,        // not drawn: a black screen (a slow link)
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_MODULE_PICTURE_OUTPUTS_H_

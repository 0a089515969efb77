// The title sequence at start-up: the title picture, the wait for a key, the
// fade to black and the switch to the 80-column text screen.
#ifndef RAVINELO_TITLE_TITLE_SEQUENCE_H_
#define RAVINELO_TITLE_TITLE_SEQUENCE_H_

#include <chrono>
#include <string>
#include <string_view>

#include "pc/host.h"
#include "pc/pc.h"
#include "runtime/text_console.h"

namespace ravinelo {

inline constexpr int kFadePasses = 64;
// The fade's passes are spaced evenly over about this long.
inline constexpr std::chrono::microseconds kFadeDuration{1'000'000};

// The base name of the title picture files: "ravinelo" when the current
// directory holds ravinelo.pal (in any letter case), else the one in
// `installed_dir` when that holds it, else "ravinelo" again, which then
// stops with its report.
std::string TitlePictureBase(std::string_view installed_dir);

// Mode 13, the picture TitlePictureBase(`installed_dir`), a wait for one key
// (only that key is consumed), the fade, then mode 9 and mode 0: an 80 x 25
// text screen, clear, in its default colours.
void ShowTitle(Pc& pc, Host& host, TextConsole& console,
               std::string_view installed_dir = {});

// Steps every colour register down 64 times, one component step per pass,
// each pass shown and given an equal share of the fade's duration.
void FadeOut(Pc& pc, Host& host);

// One pass of the fade through the ports: each register k, selected by index
// before it is read and again before it is written, gets |c - 1| for each of
// its components c.
void FadePass(ColourRegisters& colours);

}  // namespace ravinelo

#endif  // RAVINELO_TITLE_TITLE_SEQUENCE_H_

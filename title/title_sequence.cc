#include "title/title_sequence.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "runtime/display.h"
#include "runtime/file_access.h"
#include "title/title_picture.h"

namespace ravinelo {
namespace {

constexpr std::chrono::microseconds kPassSlot = kFadeDuration / kFadePasses;

std::uint8_t StepDown(std::uint8_t component) {
  return static_cast<std::uint8_t>(std::abs(component - 1));
}

}  // namespace

std::string TitlePictureBase(std::string_view installed_dir) {
  constexpr std::string_view kBase = "ravinelo";
  if (FileExists(ResolveFileName("ravinelo.pal")) || installed_dir.empty()) {
    return std::string(kBase);
  }
  const std::string installed =
      std::string(installed_dir) + "/" + std::string(kBase);
  if (FileExists(ResolveFileName(installed + ".pal"))) return installed;
  return std::string(kBase);
}

void ShowTitle(Pc& pc, Host& host, TextConsole& console,
               std::string_view installed_dir) {
  SetDisplayMode(pc, 13);
  ShowPicture(pc, host, TitlePictureBase(installed_dir));
  // Wait for one key. While none is queued the host blocks until input comes,
  // so the wait costs no processor time; a Ctrl+Break is taken by PollKey and
  // does not end the wait.
  while (console.PollKey().empty()) {
    if (pc.keys.Empty()) host.WaitInput(pc, std::nullopt);
  }
  FadeOut(pc, host);
  SetDisplayMode(pc, 9);
  SetDisplayMode(pc, 0);
}

void FadePass(ColourRegisters& colours) {
  for (int k = 0; k < 256; ++k) {
    const auto index = static_cast<std::uint8_t>(k);
    colours.WritePort(ColourRegisters::kReadIndexPort, index);
    const std::uint8_t red = colours.ReadPort(ColourRegisters::kDataPort);
    const std::uint8_t green = colours.ReadPort(ColourRegisters::kDataPort);
    const std::uint8_t blue = colours.ReadPort(ColourRegisters::kDataPort);
    colours.WritePort(ColourRegisters::kWriteIndexPort, index);
    colours.WritePort(ColourRegisters::kDataPort, StepDown(red));
    colours.WritePort(ColourRegisters::kDataPort, StepDown(green));
    colours.WritePort(ColourRegisters::kDataPort, StepDown(blue));
  }
}

void FadeOut(Pc& pc, Host& host) {
  // Time owed to the passes so far that has not been slept yet: the host
  // sleeps whole milliseconds, and a slot is not one. A pass that took
  // longer than its slot is paid back by the sleeps of the later ones, so
  // that the fade ends on time; a host whose display cannot keep up leaves
  // out pictures (every pass still steps the registers).
  std::chrono::microseconds owed{0};
  for (int pass = 0; pass < kFadePasses; ++pass) {
    const auto pass_start = host.Now();
    FadePass(pc.colours);
    host.Present(pc);
    owed += kPassSlot - std::chrono::duration_cast<std::chrono::microseconds>(
                            host.Now() - pass_start);
    if (owed <= std::chrono::microseconds::zero()) continue;
    const auto sleep = std::chrono::floor<std::chrono::milliseconds>(owed);
    if (sleep.count() > 0) {
      const auto sleep_start = host.Now();
      host.Sleep(sleep);
      // A sleep that overran is paid back by the next pass.
      owed -= std::max<std::chrono::microseconds>(
          sleep, std::chrono::duration_cast<std::chrono::microseconds>(
                     host.Now() - sleep_start));
    }
  }
}

}  // namespace ravinelo

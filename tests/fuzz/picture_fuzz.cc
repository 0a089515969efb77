// The title picture loader on arbitrary files. The input's first two bytes
// (little-endian) give the length of the palette file; the palette file's
// bytes follow, and the rest is the picture file. A stop is an expected
// outcome; a crash, a write outside the frame buffer, a frame buffer or
// registers other than the files' bytes give, or any change to the display
// state or the keyboard is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/display.h"
#include "runtime/stops.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_host.h"
#include "title/picture_format.h"
#include "title/title_picture.h"

namespace {

using ravinelo::Pc;

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const ravinelo::testing::ScratchDir scratch;
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t palette_size =
      std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
  const std::string_view palette_bytes = input.substr(2, palette_size);
  const std::string_view picture = input.substr(2 + palette_size);
  const std::string base = "title";
  ravinelo::testing::WriteBytes(base + ".pal", palette_bytes);
  ravinelo::testing::WriteBytes(base + ".kuv", picture);

  Pc pc;
  ravinelo::SetDisplayMode(pc, 13);
  const ravinelo::DisplayState display = pc.display;
  const ravinelo::FrameBuffer cleared = pc.frame_buffer;
  ravinelo::ScriptedHost host;
  int error = 0;
  try {
    ravinelo::ShowPicture(pc, host, base);
  } catch (const ravinelo::Stop& stop) {
    Check(stop.kind == ravinelo::StopKind::kFatalError);
    error = stop.error_number;
  }
  Check(pc.display.current == display.current);
  Check(pc.display.at_start == display.at_start);
  Check(pc.keys.Size() == 0);

  // The picture's data reach the frame buffer once the palette was read
  // (only a fault of the picture file, 54, comes after that), and nothing
  // else does; the registers stay black unless both files are sound.
  const bool palette_read =
      error == 0 || error == ravinelo::error::kBadFileMode;
  ravinelo::FrameBuffer expected = cleared;
  const ravinelo::PictureFault fault =
      palette_read ? ravinelo::PlacePicture(
                         {reinterpret_cast<const std::uint8_t*>(picture.data()),
                          picture.size()},
                         expected)
                   : ravinelo::PictureFault::kNone;
  Check(pc.frame_buffer == expected);
  Check((error == ravinelo::error::kBadFileMode) ==
        (fault != ravinelo::PictureFault::kNone));
  if (error != 0) {
    for (int k = 0; k < 256; ++k) {
      Check(pc.colours.Register(k) == ravinelo::Rgb6{});
    }
    Check(host.presents() == 0);
    return 0;
  }
  // Read once more, the palette file gives what the registers show.
  const ravinelo::Palette palette =
      ravinelo::ParsePalette(std::string(palette_bytes));
  for (int k = 0; k < 256; ++k) Check(pc.colours.Register(k) == palette[k]);
  Check(host.presents() == 1);
  return 0;
}

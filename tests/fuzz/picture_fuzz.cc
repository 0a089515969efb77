// The title picture loader on arbitrary files, against the parse of the same
// bytes in memory. The input's first two bytes (little-endian) give the
// length of the palette file; the palette file's bytes follow, and the rest
// is the picture file. A stop is an expected outcome; a crash, a write
// outside the frame buffer, an outcome other than the parse's, or any change
// to the PC beyond the colour registers and the frame buffer is a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/stops.h"
#include "tests/support/scripted_host.h"
#include "title/picture_format.h"
#include "title/title_picture.h"

namespace {

using ravinelo::Pc;

class Scratch {
 public:
  Scratch() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "picture-fuzz-XXXXXX")
            .string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

void Check(bool condition) {
  if (!condition) std::abort();
}

// Whether the palette file's bytes parse as a palette.
bool ParsesAsPalette(std::string_view bytes, ravinelo::Palette& palette) {
  try {
    palette = ravinelo::ParsePalette(std::string(bytes));
  } catch (const ravinelo::Stop& stop) {
    Check(stop.kind == ravinelo::StopKind::kFatalError);
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const Scratch scratch;
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t palette_size =
      std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
  const std::string_view palette_bytes = input.substr(2, palette_size);
  const std::string_view picture = input.substr(2 + palette_size);
  const std::string base = scratch.path() + "/title";
  WriteFile(base + ".pal", palette_bytes);
  WriteFile(base + ".kuv", picture);

  Pc pc;
  ravinelo::SetDisplayMode(pc, 13);
  const Pc before = pc;
  ravinelo::ScriptedHost host;
  bool stopped = false;
  try {
    ravinelo::ShowPicture(pc, host, base);
  } catch (const ravinelo::Stop& stop) {
    Check(stop.kind == ravinelo::StopKind::kFatalError);
    stopped = true;
  }

  // The loader shows what the two files' bytes parse as: the palette when
  // both files are sound, the picture's data whenever the palette was read.
  ravinelo::Palette palette{};
  const bool palette_sound = ParsesAsPalette(palette_bytes, palette);
  ravinelo::FrameBuffer expected = before.frame_buffer;
  const ravinelo::PictureFault fault =
      palette_sound
          ? ravinelo::PlacePicture(
                {reinterpret_cast<const std::uint8_t*>(picture.data()),
                 picture.size()},
                expected)
          : ravinelo::PictureFault::kNone;
  Check(pc.frame_buffer == expected);
  Check(stopped == (!palette_sound || fault != ravinelo::PictureFault::kNone));
  Check(pc.display.current == before.display.current);
  Check(pc.display.at_start == before.display.at_start);
  Check(pc.keys.Size() == before.keys.Size());
  for (int row = 1; row <= ravinelo::kScreenRows; ++row) {
    for (int column = 1; column <= ravinelo::kScreenColumns; ++column) {
      Check(pc.screen.At(row, column) == before.screen.At(row, column));
    }
  }
  if (stopped) {
    for (int k = 0; k < 256; ++k)
      Check(pc.colours.Register(k) == ravinelo::Rgb6{});
    Check(host.presents() == 0);
  } else {
    for (int k = 0; k < 256; ++k) Check(pc.colours.Register(k) == palette[k]);
    Check(host.presents() == 1);
  }
  return 0;
}

// The title picture loader on arbitrary files. The input's first two bytes
// (little-endian) give the length of the palette file; the palette file's
// bytes follow, and the rest is the picture file. A stop is an expected
// outcome; a crash, a write outside the frame buffer, or any change to the
// PC beyond the colour registers and the frame buffer is a fault.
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

// Whether every byte of the frame buffer is either untouched (0 after the
// mode switch) or the data byte that the header sends there.
bool FrameBufferHoldsOnlyTheData(const Pc& pc, std::string_view picture) {
  bool valid = picture.size() >= 7;
  std::size_t offset = 0, length = 0;
  if (valid) {
    const auto word = [&](std::size_t at) {
      return static_cast<std::size_t>(
          static_cast<std::uint8_t>(picture[at]) |
          (static_cast<std::uint8_t>(picture[at + 1]) << 8));
    };
    offset = word(3);
    length = word(5);
    valid = word(1) == 0xA000 && offset + length <= ravinelo::kFrameBufferSize;
  }
  for (std::size_t i = 0; i < ravinelo::kFrameBufferSize; ++i) {
    const std::uint8_t byte = pc.frame_buffer[i];
    if (byte == 0) continue;
    if (!valid || i < offset || i >= offset + length ||
        7 + (i - offset) >= picture.size() ||
        byte != static_cast<std::uint8_t>(picture[7 + (i - offset)])) {
      return false;
    }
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
  const std::string_view palette = input.substr(2, palette_size);
  const std::string_view picture = input.substr(2 + palette_size);
  const std::string base = scratch.path() + "/title";
  WriteFile(base + ".pal", palette);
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

  Check(FrameBufferHoldsOnlyTheData(pc, picture));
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
    Check(host.presents() == 1);
  }
  return 0;
}

#include "hosts/terminal/pixel_picture.h"

#include <chafa.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "hosts/terminal/chafa_sequence.h"

namespace ravinelo {

namespace {

// The kitty graphics command that deletes every image on the screen and
// frees its data (chafa 1.12 has no sequence for it).
constexpr char kKittyDeleteAll[] = "\x1b_Ga=d,d=A\x1b\\";
// kitty takes at most this much base64 text in one command.
constexpr std::size_t kKittyChunk = 4096;

// Appends a PNG chunk: its length, type and data, and their CRC.
void AppendChunk(std::string& png, const char* type, const std::string& data) {
  const auto big_endian = [&](std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      png += static_cast<char>(value >> shift & 0xFF);
    }
  };
  big_endian(static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.append(type, 4);
  png += data;
  big_endian(static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(png.data() + start),
            static_cast<uInt>(png.size() - start))));
}

// The picture as a PNG file (8-bit RGB, no filter), or empty where zlib
// fails: iTerm2 takes it at its own size and scales it.
std::string Png(const std::vector<std::uint8_t>& rgb) {
  std::string rows;
  rows.reserve(rgb.size() + kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y) {
    rows += '\0';
    rows.append(reinterpret_cast<const char*>(rgb.data()) +
                    static_cast<std::size_t>(y) * kPictureWidth * 3,
                kPictureWidth * 3);
  }
  uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(rows.data()),
                static_cast<uLong>(rows.size()), Z_BEST_SPEED) != Z_OK) {
    return {};
  }
  packed.resize(packed_size);
  std::string header;
  for (const std::uint32_t value :
       {static_cast<std::uint32_t>(kPictureWidth),
        static_cast<std::uint32_t>(kPictureHeight)}) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      header += static_cast<char>(value >> shift & 0xFF);
    }
  }
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  std::string png = "\x89PNG\r\n\x1a\n";
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", "");
  return png;
}

}  // namespace

void PixelPicture::Lay(const Pc& pc, const CellRect& rect, int cell_width,
                       int cell_height) {
  rect_ = rect;
  sixels_ = SixelImage();
  switch (output_) {
    case PictureOutput::kSixel: {
      int width = 0, height = 0;
      FitSixelPicture(rect.columns * cell_width, rect.rows * cell_height, width,
                      height);
      sixels_ = SixelImage(pc.frame_buffer, width, height);
      const int image_columns = (width + cell_width - 1) / cell_width;
      const int image_rows = (height + cell_height - 1) / cell_height;
      sixel_place_ = {rect.left + (rect.columns - image_columns) / 2,
                      rect.top + (rect.rows - image_rows) / 2, image_columns,
                      image_rows};
      break;
    }
    default:
      break;  // kitty and iTerm2: the terminal scales the picture
  }
}

void PixelPicture::Append(const Pc& pc, ChafaTermInfo* term_info,
                          std::string& out) {
  switch (output_) {
    case PictureOutput::kSixel:
      AppendSixels(pc.colours, term_info, out);
      break;
    case PictureOutput::kKitty:
      AppendKitty(pc, term_info, out);
      break;
    case PictureOutput::kIterm2:
      AppendIterm2(pc, term_info, out);
      break;
    default:
      break;
  }
}

std::string_view PixelPicture::Removal() const {
  return output_ == PictureOutput::kKitty ? kKittyDeleteAll : "";
}

void PixelPicture::AppendSixels(const ColourRegisters& colours,
                                ChafaTermInfo* term_info, std::string& out) {
  AppendCursorTo(out, term_info, sixel_place_.left, sixel_place_.top);
  // Pixels the picture does not cover keep what is there (the black).
  AppendSequence(out, [&](gchar* at) {
    return chafa_term_info_emit_begin_sixels(term_info, at, 0, 1, 0);
  });
  sixels_.Append(colours, out);
  AppendSequence(out, [&](gchar* at) {
    return chafa_term_info_emit_end_sixels(term_info, at);
  });
}

void PixelPicture::AppendKitty(const Pc& pc, ChafaTermInfo* term_info,
                               std::string& out) {
  const std::vector<std::uint8_t> rgb = PictureRgb(pc.frame_buffer, pc.colours);
  uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<Bytef> packed(packed_size);
  if (compress2(packed.data(), &packed_size, rgb.data(),
                static_cast<uLong>(rgb.size()), Z_BEST_SPEED) != Z_OK) {
    return;
  }
  gchar* text = g_base64_encode(packed.data(), packed_size);
  const std::string_view base64(text);
  AppendCursorTo(out, term_info, rect_.left, rect_.top);
  // One image and one placement, replaced by each new picture; scaled by the
  // terminal to the picture's cells, the cursor left where it is.
  for (std::size_t at = 0; at < base64.size(); at += kKittyChunk) {
    const bool more = at + kKittyChunk < base64.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=24,o=z,s=" + std::to_string(kPictureWidth) +
             ",v=" + std::to_string(kPictureHeight) +
             ",c=" + std::to_string(rect_.columns) +
             ",r=" + std::to_string(rect_.rows) + ",i=1,p=1,q=2,C=1,";
    }
    out += more ? "m=1;" : "m=0;";
    out += base64.substr(at, kKittyChunk);
    out += "\x1b\\";
  }
  g_free(text);
}

void PixelPicture::AppendIterm2(const Pc& pc, ChafaTermInfo* term_info,
                                std::string& out) {
  const std::string png = Png(PictureRgb(pc.frame_buffer, pc.colours));
  if (png.empty()) return;
  gchar* text =
      g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
  AppendCursorTo(out, term_info, rect_.left, rect_.top);
  // Scaled by the terminal to the picture's cells.
  out += "\x1b]1337;File=inline=1;width=" + std::to_string(rect_.columns) +
         ";height=" + std::to_string(rect_.rows) + ";preserveAspectRatio=0:";
  out += text;
  out += '\a';
  g_free(text);
}

}  // namespace ravinelo

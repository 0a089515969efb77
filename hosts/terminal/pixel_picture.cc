#include "hosts/terminal/pixel_picture.h"

#include <chafa.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ravinelo {

namespace {

// The kitty graphics command that deletes every image on the screen and
// frees its data (chafa 1.12 has no sequence for it).
constexpr char kKittyDeleteAll[] = "\x1b_Ga=d,d=A\x1b\\";
// kitty takes at most this much base64 text in one command.
constexpr std::size_t kKittyChunk = 4096;

// A sixel picture is drawn at most at twice the display's size: larger ones
// are more than a terminal can take 64 times a second.
constexpr int kSixelScale = 2;

// The iTerm2 picture: the terminal scales it to `rect`, so it is made at
// about the display's own size.
ChafaCanvas* Iterm2Canvas(const CellRect& rect) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, rect.columns, rect.rows);
  chafa_canvas_config_set_cell_geometry(
      config, std::max(1, (kPictureWidth + rect.columns - 1) / rect.columns),
      std::max(1, (kPictureHeight + rect.rows - 1) / rect.rows));
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_ITERM2);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  return canvas;
}

// Appends what one of chafa's emitters writes.
template <typename Emit>
void AppendSequence(std::string& out, Emit emit) {
  gchar sequence[CHAFA_TERM_SEQ_LENGTH_MAX + 1];
  const gchar* end = emit(sequence);
  out.append(sequence, static_cast<std::size_t>(end - sequence));
}

void AppendCursorTo(std::string& out, ChafaTermInfo* term_info, int x, int y) {
  AppendSequence(out, [&](gchar* at) {
    return chafa_term_info_emit_cursor_to_pos(term_info, at, x, y);
  });
}

}  // namespace

PixelPicture::~PixelPicture() {
  if (iterm2_canvas_ != nullptr) chafa_canvas_unref(iterm2_canvas_);
}

void PixelPicture::Lay(const Pc& pc, const CellRect& rect, int cell_width,
                       int cell_height) {
  rect_ = rect;
  sixels_ = SixelImage();
  if (iterm2_canvas_ != nullptr) chafa_canvas_unref(iterm2_canvas_);
  iterm2_canvas_ = nullptr;
  switch (output_) {
    case PictureOutput::kSixel: {
      int width =
          std::min(rect.columns * cell_width, kSixelScale * kPictureWidth);
      int height =
          std::min(rect.rows * cell_height, kSixelScale * kPictureHeight);
      // At the display's 4:3.
      if (width * 3 > height * 4) {
        width = height * 4 / 3;
      } else {
        height = width * 3 / 4;
      }
      sixels_ = SixelImage(pc.frame_buffer, width, height);
      const int image_columns = (width + cell_width - 1) / cell_width;
      const int image_rows = (height + cell_height - 1) / cell_height;
      sixel_place_ = {rect.left + (rect.columns - image_columns) / 2,
                      rect.top + (rect.rows - image_rows) / 2, image_columns,
                      image_rows};
      break;
    }
    case PictureOutput::kIterm2:
      iterm2_canvas_ = Iterm2Canvas(rect);
      break;
    default:
      break;  // kitty: the terminal scales the picture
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
  const std::vector<std::uint8_t> rgb = PictureRgb(pc.frame_buffer, pc.colours);
  chafa_canvas_draw_all_pixels(iterm2_canvas_, CHAFA_PIXEL_RGB8, rgb.data(),
                               kPictureWidth, kPictureHeight,
                               kPictureWidth * 3);
  AppendCursorTo(out, term_info, rect_.left, rect_.top);
  GString* picture = chafa_canvas_print(iterm2_canvas_, term_info);
  out.append(picture->str, picture->len);
  g_string_free(picture, TRUE);
}

}  // namespace ravinelo

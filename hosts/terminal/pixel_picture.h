// The mode-13 picture in a terminal's pixel protocol: sixel, kitty's
// graphics or iTerm2's inline images.
//
// What depends only on the pixels and the size is worked out once, when the
// picture is laid out: for sixel the pixel data by colour register, so that
// a pass of the fade is the same data behind a new palette; kitty and iTerm2
// are sent the picture at its own size (for iTerm2 as a PNG file), which
// the terminal scales.
#ifndef RAVINELO_HOSTS_TERMINAL_PIXEL_PICTURE_H_
#define RAVINELO_HOSTS_TERMINAL_PIXEL_PICTURE_H_

#include <string>
#include <string_view>

#include "hosts/terminal/picture_output.h"
#include "hosts/vt/sixel_image.h"
#include "pc/pc.h"
#include "pc/picture.h"

namespace ravinelo {

class PixelPicture {
 public:
  // `output` is one of the pixel outputs.
  explicit PixelPicture(PictureOutput output) : output_(output) {}

  // Lays the picture in `pc` out in the cells of `rect`, each of
  // `cell_width` x `cell_height` pixels.
  void Lay(const Pc& pc, const CellRect& rect, int cell_width, int cell_height);

  // Appends the picture in its colours of now, the cursor placed with
  // `term_info`.
  void Append(const Pc& pc, ChafaTermInfo* term_info, std::string& out);

  // What takes the picture off the screen beside a repaint of its cells
  // (kitty keeps its images over the text otherwise); empty where nothing
  // does.
  std::string_view Removal() const;

 private:
  void AppendSixels(const ColourRegisters& colours, ChafaTermInfo* term_info,
                    std::string& out);
  void AppendKitty(const Pc& pc, ChafaTermInfo* term_info, std::string& out);
  void AppendIterm2(const Pc& pc, ChafaTermInfo* term_info, std::string& out);

  PictureOutput output_;
  CellRect rect_;
  SixelImage sixels_;
  CellRect sixel_place_;  // where the sixel image goes (its size in cells)
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_PIXEL_PICTURE_H_

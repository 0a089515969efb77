// The picture of mode 13 by VT sequences, for a console that takes them:
// as block symbols in 24-bit colour, the symbols chosen once for the picture
// (hosts/symbols), each pass then giving the bytes of the rows whose colours
// changed; or, where the console draws sixel, as one sixel image whose pixel
// data is encoded once, each pass the same data behind the palette of the
// colour registers. Pure: the bytes are made here and written by the host,
// so that they are tested without a console.
#ifndef RAVINELO_HOSTS_WINDOWS_CONSOLE_VT_PICTURE_H_
#define RAVINELO_HOSTS_WINDOWS_CONSOLE_VT_PICTURE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/symbols/symbol_layout.h"
#include "hosts/vt/sixel_image.h"
#include "pc/pc.h"

namespace ravinelo {

class VtPicture {
 public:
  // Lays the picture in `pc` out in block symbols in `columns` x `rows`
  // cells from the console's top left corner; the next Frame draws every
  // row.
  void Lay(const Pc& pc, int columns, int rows);
  // Lays it out as a sixel image, centred in `columns` x `rows` cells of
  // `cell_width` x `cell_height` pixels and ending above the last row (the
  // cursor goes to the row below an image, so nothing scrolls); the next
  // Frame erases the console to black and draws it.
  void LaySixels(const Pc& pc, int columns, int rows, int cell_width,
                 int cell_height);
  bool laid() const { return form_ != Form::kNone; }
  bool sixels() const { return form_ == Form::kSixels; }

  // The bytes that bring the console from the colours last drawn to those
  // of `colours`; empty when nothing changed. In symbols: for each changed
  // row the cursor to its start, and each cell's symbol in UTF-8 after the
  // colours that changed (a colour that no part of the cell shows is not
  // set). In sixel: the cursor to the image's corner and the image whole,
  // the pixels it does not cover left as they are.
  std::string Frame(const ColourRegisters& colours);

 private:
  enum class Form { kNone, kSymbols, kSixels };

  std::string SymbolFrame(const ColourRegisters& colours);
  std::string SixelFrame(const ColourRegisters& colours);

  Form form_ = Form::kNone;
  SymbolLayout symbols_;
  std::vector<CellColours> cells_;  // colours of the pass in hand
  std::vector<CellColours> drawn_;  // and of the one on the screen
  SixelImage sixel_image_;
  int sixel_column_ = 0, sixel_row_ = 0;  // its top left cell, from 0
  // The registers' change count of the image on the screen; none before
  // the first.
  std::optional<std::uint32_t> drawn_changes_;
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOWS_CONSOLE_VT_PICTURE_H_

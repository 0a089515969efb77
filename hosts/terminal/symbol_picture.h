// The mode-13 picture as Unicode block symbols in the terminal's colours.
//
// What depends only on the pixels and the size is worked out once, when the
// picture is laid out: the symbol of each cell (chosen by chafa, or for the
// palette's colours) and the pixels behind its two colours. A pass of the
// fade then costs a weighted sum per cell and the rows whose colours
// changed. How a colour is told to the terminal (24-bit, a colour number of
// 240, 16 or 8, none at all) is chosen once for the output.
#ifndef RAVINELO_HOSTS_TERMINAL_SYMBOL_PICTURE_H_
#define RAVINELO_HOSTS_TERMINAL_SYMBOL_PICTURE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/symbols/symbol_layout.h"
#include "hosts/terminal/picture_output.h"
#include "pc/pc.h"
#include "pc/picture.h"

namespace ravinelo {

// The glyphs a picture is drawn with.
enum class SymbolGlyphs {
  kBlocks,   // the space and Unicode's block elements
  kConsole,  // those the Linux console's fonts have, and its 8 backgrounds
  kSpaces,   // spaces alone, in their colours: a character set without blocks
};

class SymbolPicture {
 public:
  // `output` is one of the symbol outputs.
  SymbolPicture(PictureOutput output, SymbolGlyphs glyphs);

  // Lays the picture in `pc` out in the cells of `rect`.
  void Lay(const Pc& pc, const CellRect& rect, int cell_width, int cell_height);

  // Appends the cells whose colours through `colours` differ from those on
  // the screen (all after Lay), the cursor placed with `term_info`. A large
  // picture is handed to `write` in pieces, so that its bytes are never all
  // in memory at once; true when a piece went.
  bool Append(const ColourRegisters& colours, ChafaTermInfo* term_info,
              std::string& out,
              const std::function<void(std::string_view)>& write);

  // What the output does with a colour: the colour as the terminal shows
  // it, which the symbols are chosen for (none where chafa chooses them, in
  // its canvas mode: on the Linux console and in monochrome), the codes a
  // foreground and a background are told as, and the sequences that set
  // them, one or both. Monochrome sets none.
  struct ColourForm {
    int canvas_mode;  // a ChafaCanvasMode
    Rgb8 (*shown)(const Rgb8&);
    int (*foreground_code)(const Rgb8&);
    int (*background_code)(const Rgb8&);
    char* (*foreground)(ChafaTermInfo*, char*, int);
    char* (*background)(ChafaTermInfo*, char*, int);
    char* (*both)(ChafaTermInfo*, char*, int, int);
    int both_sequence;  // the ChafaTermSeq of `both`
  };

 private:
  ColourForm form_;
  SymbolGlyphs glyphs_;
  CellRect rect_;
  SymbolLayout symbols_;
  std::vector<CellColours> cells_;  // colours of the pass in hand
  std::vector<CellColours> drawn_;  // and of the one on the screen
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_SYMBOL_PICTURE_H_

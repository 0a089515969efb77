// The picture of mode 13 as block symbols in 24-bit colour, for a console
// that takes VT sequences: the symbols are chosen once for the picture
// (hosts/symbols), and each pass then gives the bytes of the rows whose
// colours changed. Pure: the bytes are made here and written by the host,
// so that they are tested without a console.
#ifndef RAVINELO_HOSTS_WINDOWS_CONSOLE_VT_PICTURE_H_
#define RAVINELO_HOSTS_WINDOWS_CONSOLE_VT_PICTURE_H_

#include <string>
#include <vector>

#include "hosts/symbols/symbol_layout.h"
#include "pc/pc.h"

namespace ravinelo {

class VtPicture {
 public:
  // Lays the picture in `pc` out in `columns` x `rows` cells from the
  // console's top left corner; the next Frame draws every row.
  void Lay(const Pc& pc, int columns, int rows);
  bool laid() const { return symbols_.columns() > 0; }

  // The bytes that bring the console from the colours last drawn to those
  // of `colours`: for each changed row the cursor to its start, and each
  // cell's symbol in UTF-8 after the colours that changed (a colour that no
  // part of the cell shows is not set). Empty when nothing changed.
  std::string Frame(const ColourRegisters& colours);

 private:
  SymbolLayout symbols_;
  std::vector<CellColours> cells_;  // colours of the pass in hand
  std::vector<CellColours> drawn_;  // and of the one on the screen
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOWS_CONSOLE_VT_PICTURE_H_

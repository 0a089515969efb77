// The console's character cells for the PC's display: the text screen cell
// for cell, and the picture of mode 13 as half blocks in the console's 16
// colours. Pure: the cells are made up front and written by the host in one
// call each, so they are tested without a console.
#ifndef RAVINELO_HOSTS_WINDOWS_CONSOLE_CONSOLE_CELLS_H_
#define RAVINELO_HOSTS_WINDOWS_CONSOLE_CONSOLE_CELLS_H_

#include <windows.h>

#include <array>
#include <cstdint>
#include <span>

#include "pc/pc.h"

namespace ravinelo {

// The console's 16 colours (CONSOLE_SCREEN_BUFFER_INFOEX's ColorTable).
using ConsoleColours = std::array<COLORREF, 16>;

// The console attribute of a PC attribute: both put the foreground in bits
// 0 to 3 and the background in bits 4 to 6 with the same colour numbers
// (blue 1, green 2, red 4, bright 8). The console cannot blink, so bit 7
// (blink) is left out rather than shown as a bright background.
WORD ConsoleAttribute(std::uint8_t pc_attribute);

// Row `row` (from 1) of the text screen as 80 console cells: each byte as
// the glyph the PC shows for it; the columns past a 40-column grid blank.
void TextRowCells(const TextScreen& screen, int row,
                  std::span<CHAR_INFO, kScreenColumns> cells);

// The picture of mode 13 as 80 x 25 cells, row by row: each cell an upper
// half block whose two halves (4 x 4 pixels each) are the colours of
// `colours` nearest to the mean of their pixels seen through the colour
// registers.
void PictureCells(const Pc& pc, const ConsoleColours& colours,
                  std::span<CHAR_INFO, kScreenColumns * kScreenRows> cells);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOWS_CONSOLE_CONSOLE_CELLS_H_

// The display modes (13: 320 x 200 x 256, 9: 640 x 350 x 16, 0: text), the
// colour register ports and the return to the mode found at start.
#ifndef RAVINELO_RUNTIME_DISPLAY_H_
#define RAVINELO_RUNTIME_DISPLAY_H_

#include <source_location>

#include "pc/pc.h"

namespace ravinelo {

// Records the display state in force when the program starts.
void RecordStartMode(Pc& pc);

// Switches to mode 0, 9 or 13 as the adapter does: a mode already in force
// changes nothing; otherwise the display memory (frame buffer and text
// screen) is cleared, the cursor goes to row 1, column 1 and the mode's
// default colours are loaded. The text grid is 40 columns in mode 13, 80 in
// mode 9, and in mode 0 40 columns only when the mode in force has 40. Any
// other mode number stops with 5 "Illegal function call", nothing changed.
void SetDisplayMode(
    Pc& pc, int mode,
    const std::source_location& where = std::source_location::current());

// Puts the display back into the recorded start mode and grid; when they are
// in force already, only reloads the mode's default colours. Restores the
// recorded cursor shape.
void RestoreStartMode(Pc& pc);

}  // namespace ravinelo

#endif  // RAVINELO_RUNTIME_DISPLAY_H_

// The display modes (13: 320 x 200 x 256, 9: 640 x 350 x 16, 0: text), the
// colour register ports and the return to the mode found at start.
#ifndef RAVINELO_PLATFORM_DISPLAY_H_
#define RAVINELO_PLATFORM_DISPLAY_H_

#include "platform/pc/pc.h"

namespace ravinelo {

// Records the display state in force when the program starts.
void RecordStartMode(Pc& pc);

// Switches to mode 0, 9 or 13 as the adapter does: a mode already in force
// changes nothing; otherwise the display memory is cleared, the cursor goes
// home and the mode's default colours are loaded.
void SetDisplayMode(Pc& pc, int mode);

// Puts the display back into the recorded start mode.
void RestoreStartMode(Pc& pc);

}  // namespace ravinelo

#endif  // RAVINELO_PLATFORM_DISPLAY_H_

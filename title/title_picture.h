// The title picture: a palette file of 768 colour components and a
// memory-image picture file loaded straight into the graphics frame buffer.
#ifndef RAVINELO_TITLE_TITLE_PICTURE_H_
#define RAVINELO_TITLE_TITLE_PICTURE_H_

#include <string_view>

#include "pc/host.h"
#include "pc/pc.h"

namespace ravinelo {

// Shows the picture `base_name`.kuv in the colours of `base_name`.pal: sets
// every colour register to black, reads the palette, loads the picture, then
// writes the palette, so the whole picture appears at one moment. Every
// failure stops through FatalError with the registers still black.
void ShowPicture(Pc& pc, Host& host, std::string_view base_name);

// Loads a memory-image file (7-byte header: identification byte, segment,
// offset, length; then the data) into the frame buffer. The file must name
// segment 0xA000 and a range within the 65536-byte window; anything else is
// refused with 54 "Bad file mode" before a byte is written. A file shorter
// than its header says stops with 54 after the bytes that arrived have been
// written.
void LoadMemoryImage(Pc& pc, std::string_view file_name);

}  // namespace ravinelo

#endif  // RAVINELO_TITLE_TITLE_PICTURE_H_

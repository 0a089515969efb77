/*
 * Turns a colour into a palette number by reading tables that all share one index,
 * ColourTableIndex.
 */
#include "hosts/terminal/terminal_colours.h"

#include "hosts/terminal/colours/colour_tables.h"

namespace ravinelo {

int Nearest240(const Rgb8& colour) {
  return kNearest240[ColourTableIndex(colour)];
}

int NearestStandard(const Rgb8& colour, int count) {
  // Any count above 8, even 9, selects the 16-colour table.
  const ColourTable& table =
      count <= 8 ? kNearestStandard8 : kNearestStandard16;
  return table[ColourTableIndex(colour)];
}

}  // namespace ravinelo

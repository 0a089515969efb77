/*
 * Caches ncurses pair numbers by colour combination, handing out new ones in rising order.
 */
#include "hosts/terminal/colour_pairs.h"

#include <curses.h>

#include <algorithm>

namespace ravinelo {

int ColourPairs::Get(int foreground, int background) {
  // The 32-bit casts keep a negative colour out of the other half: 7 on -1 gives
  // 0x00000007FFFFFFFF.
  const std::uint64_t key =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(foreground))
       << 32) |
      static_cast<std::uint32_t>(background);
  if (const auto it = pairs_.find(key); it != pairs_.end()) return it->second;
  if (Left() <= 0) return 0;
  if (init_extended_pair(next_, foreground, background) == ERR) return 0;
  pairs_.emplace(key, next_);
  return next_++;
}

void ColourPairs::Reset() {
  pairs_.clear();
  next_ = 1;
}

int ColourPairs::Left() const { return std::max(COLOR_PAIRS - next_, 0); }

}  // namespace ravinelo

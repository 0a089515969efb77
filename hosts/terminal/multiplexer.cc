/*
 * Reads the environment afresh on each call; TMUX or STY counts even when empty, TERM by its
 * prefix.
 */
#include "hosts/terminal/multiplexer.h"

#include <cstdlib>
#include <string_view>

namespace ravinelo {

bool InsideMultiplexer() {
  const char* term = std::getenv("TERM");
  return std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr ||
         (term != nullptr && std::string_view(term).starts_with("tmux"));
}

}  // namespace ravinelo

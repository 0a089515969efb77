// The notice a terminal smaller than 80 x 25 shows instead of the screen.
#ifndef RAVINELO_HOSTS_TERMINAL_SIZE_NOTICE_H_
#define RAVINELO_HOSTS_TERMINAL_SIZE_NOTICE_H_

#include <string>
#include <vector>

namespace ravinelo {

// The rows of the notice for a terminal of `columns` x `rows`: the sentence
// asking for 80 x 25, wrapped between words to the width; where it does not
// fit even so, the short form "80x25?" (cut to the width).
std::vector<std::string> SizeNoticeRows(int columns, int rows);

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_SIZE_NOTICE_H_

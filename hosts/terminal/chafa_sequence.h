// The sequences that chafa's emitters write, appended to the bytes of a
// picture.
#ifndef RAVINELO_HOSTS_TERMINAL_CHAFA_SEQUENCE_H_
#define RAVINELO_HOSTS_TERMINAL_CHAFA_SEQUENCE_H_

#include <chafa.h>

#include <cstddef>
#include <string>

namespace ravinelo {

// Appends what `emit` (a chafa_term_info_emit_... call given where to
// write) writes.
template <typename Emit>
void AppendSequence(std::string& out, Emit emit) {
  gchar sequence[CHAFA_TERM_SEQ_LENGTH_MAX + 1];
  const gchar* end = emit(sequence);
  out.append(sequence, static_cast<std::size_t>(end - sequence));
}

// Appends the move of the cursor to column `x`, row `y` (from 0).
inline void AppendCursorTo(std::string& out, ChafaTermInfo* term_info, int x,
                           int y) {
  AppendSequence(out, [&](gchar* at) {
    return chafa_term_info_emit_cursor_to_pos(term_info, at, x, y);
  });
}

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_CHAFA_SEQUENCE_H_

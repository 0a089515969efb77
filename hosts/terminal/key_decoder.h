// Turns the bytes a terminal sends into PC key events. Every key press is one
// event: a character becomes its code-page-437 byte; a function, cursor or
// editing key, alone or with Shift, Ctrl or Alt, its PC scan code; anything
// the PC keyboard has no event for (a character code page 437 lacks, an
// escape sequence of a key it does not have) one unlisted key.
//
// - Escape sequences (ESC [ and ESC O) are read whole, to their final byte.
//   Those the terminfo entry names are taken from it; the rest are read in
//   xterm's forms, ESC [ n ; m ~ and ESC [ 1 ; m X with the modifier m.
// - Esc followed at once by a character is Alt with that character.
// - The terminal's answers to the start-up queries are no keys, also when
//   they come late: device attributes (ESC [ ? ... c), XTSMGRAPHICS
//   (ESC [ ? ... S), the pixel sizes (ESC [ 6 ; ... t and ESC [ 4 ; ... t)
//   and the strings DCS (ESC P) and APC (ESC _), read to
//   their terminator ESC \, are dropped. ESC P or ESC _ alone is Alt with
//   the key; a string that stops coming for the escape delay is given up.
// - A character followed by combining marks is composed first (e followed
//   by U+0308 is ë).
// - Characters are decoded in the locale's character set (LC_CTYPE).
// Memory stays bounded whatever the input: a sequence is kept only up to a
// fixed length, longer ones are read to their end and dropped as unlisted.
#ifndef RAVINELO_HOSTS_TERMINAL_KEY_DECODER_H_
#define RAVINELO_HOSTS_TERMINAL_KEY_DECODER_H_

#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/vt/escape_framer.h"
#include "pc/key_events.h"

namespace ravinelo {

// The escape sequence of one key as a terminfo entry names it.
struct KeySequence {
  std::string bytes;
  NamedKey key;
  KeyModifiers modifiers;
};

// The key sequences of the terminal ncurses has set up (its cur_term), for
// the cursor, editing and function keys with and without modifiers.
std::vector<KeySequence> TerminfoKeySequences();

class KeyDecoder {
 public:
  explicit KeyDecoder(std::vector<KeySequence> sequences);

  // Decodes `bytes`, which follow those fed before; complete keys are
  // appended to `keys`. A character stays held back until the next one shows
  // whether a combining mark follows; an unfinished sequence or character
  // until more bytes come.
  void Feed(std::string_view bytes, std::vector<KeyEvent>& keys);

  // No more bytes are waiting now: the held-back character goes out.
  void EndOfBurst(std::vector<KeyEvent>& keys);

  // Whether an escape sequence or a character is unfinished; if so, the
  // caller waits the escape delay for the rest and then calls TimeOut.
  bool Incomplete() const;

  // The rest did not come in time: Esc alone is Esc, Esc with [ or O is Alt
  // with that key, any other unfinished sequence or character one unlisted
  // key.
  void TimeOut(std::vector<KeyEvent>& keys);

 private:
  void Take(unsigned char byte, std::vector<KeyEvent>& keys);
  void TakeInSequence(unsigned char byte, std::vector<KeyEvent>& keys);
  void TakeCharacterByte(unsigned char byte, std::vector<KeyEvent>& keys);
  void TakeCharacter(char32_t c, std::vector<KeyEvent>& keys);
  void EmitHeld(std::vector<KeyEvent>& keys);
  void Keep(unsigned char byte);
  void FinishSequence(std::vector<KeyEvent>& keys);
  bool IsStartOfLongerSequence() const;

  std::vector<KeySequence> sequences_;
  EscapeFramer framer_;
  std::string sequence_;  // ESC, [ or O, and what followed so far
  bool sequence_too_long_ = false;
  bool alt_ = false;      // Esc came right before this character
  char32_t held_ = 0;     // a character that a combining mark may follow
  bool partial_ = false;  // a multibyte character is unfinished
  std::mbstate_t character_state_{};
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_KEY_DECODER_H_

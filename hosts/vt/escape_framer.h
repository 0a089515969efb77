// Frames the escape sequences in a terminal's bytes, one byte at a time: which
// byte begins a sequence, which continue it and which end it, for the five
// forms a terminal sends (ECMA-48):
//
//   CSI  ESC [  parameter and intermediate bytes 0x20-0x3F, final 0x40-0x7E
//   SS3  ESC O  the same
//   DCS  ESC P  any bytes but ESC, to the string terminator (ESC \)
//   OSC  ESC ]  the same, or to BEL
//   APC  ESC _  the same as DCS
//
// The framer keeps no bytes: it tells the role of each, and the caller acts
// on the sequences it reads (the key decoder on keys, the answer scanner on
// the terminal's answers). A string longer than any answer is given up, so
// that nothing grows without bound.
#ifndef RAVINELO_HOSTS_TERMINAL_ESCAPE_FRAMER_H_
#define RAVINELO_HOSTS_TERMINAL_ESCAPE_FRAMER_H_

#include <cstddef>
#include <initializer_list>

namespace ravinelo {

enum class EscapeKind { kCsi, kSs3, kDcs, kOsc, kApc };

// The byte after ESC that begins a sequence of `kind`.
char EscapeIntroducer(EscapeKind kind);

// Whether a sequence of `kind` is a string (ended by its terminator) rather
// than a control sequence (ended by its final byte).
bool IsEscapeString(EscapeKind kind);

class EscapeFramer {
 public:
  // A string's bytes past this many are no answer: the string is given up.
  static constexpr std::size_t kMaxString = 4096;

  // Frames the sequences of `kinds`; ESC with any other byte is no
  // sequence.
  explicit EscapeFramer(std::initializer_list<EscapeKind> kinds);

  enum class Step {
    kOutside,     // no sequence is in hand and the byte is not ESC
    kEscape,      // ESC: a sequence may begin
    kNoSequence,  // the byte after ESC begins none; both are the caller's
    kInside,      // the byte continues the sequence in hand
    kEnd,         // the byte ends the sequence in hand
    // The byte cannot continue the sequence in hand, which stops before it
    // unfinished; the caller takes the byte again. A string broken off by
    // ESC and another byte has that ESC begin anew.
    kBroken,
  };
  Step Take(unsigned char byte);

  // The sequence in hand, from its ESC on: whether there is one, and which.
  bool InSequence() const { return state_ != State::kIdle; }
  bool Escaped() const { return state_ == State::kEscape; }
  EscapeKind kind() const { return kind_; }
  // The bytes of the sequence in hand so far, its ESC included.
  std::size_t length() const { return length_; }
  // Its string's ESC has come, which a backslash makes the terminator.
  bool AtStringEscape() const { return state_ == State::kStringEscape; }

  // The control sequence that has just ended goes on: the caller knows
  // longer ones that begin with it.
  void Continue();
  // Drops the sequence in hand.
  void Reset();

 private:
  enum class State { kIdle, kEscape, kControl, kString, kStringEscape };

  bool reads_[5] = {};  // by EscapeKind
  State state_ = State::kIdle;
  EscapeKind kind_ = EscapeKind::kCsi;
  std::size_t length_ = 0;
};

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_TERMINAL_ESCAPE_FRAMER_H_

/*
 * A state machine that moves one step per byte. An ESC leaves the idle state, the next byte is
 * looked up among the forms the constructor enabled, and the sequence then runs as a control
 * sequence or as a string until it ends or breaks. Bytes are only classified and counted, so the
 * caller must act on each returned step. After kNoSequence or kBroken the byte has not been
 * consumed and has to be passed in again.
 */
#include "hosts/vt/escape_framer.h"

namespace ravinelo {
namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kBell = 0x07;

struct EscapeForm {
  EscapeKind kind;
  char introducer;
  bool string;  // ended by ESC \ (and BEL where `bell_ends`), not a final byte
  bool bell_ends;
};

// FormOf indexes this table by the enum's value, so the rows must stay in the order of EscapeKind.
constexpr EscapeForm kForms[] = {
    {EscapeKind::kCsi, '[', false, false},
    {EscapeKind::kSs3, 'O', false, false},
    {EscapeKind::kDcs, 'P', true, false},
    {EscapeKind::kOsc, ']', true, true},
    {EscapeKind::kApc, '_', true, false},
};

const EscapeForm& FormOf(EscapeKind kind) {
  return kForms[static_cast<int>(kind)];
}

bool ContinuesControl(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3F;  // parameter and intermediate bytes
}
bool EndsControl(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

char EscapeIntroducer(EscapeKind kind) { return FormOf(kind).introducer; }
bool IsEscapeString(EscapeKind kind) { return FormOf(kind).string; }

EscapeFramer::EscapeFramer(std::initializer_list<EscapeKind> kinds) {
  for (EscapeKind kind : kinds) reads_[static_cast<int>(kind)] = true;
}

EscapeFramer::Step EscapeFramer::Take(unsigned char byte) {
  switch (state_) {
    case State::kIdle:
      if (byte != kEscape) return Step::kOutside;
      state_ = State::kEscape;
      length_ = 1;
      return Step::kEscape;
    case State::kEscape:
      for (const EscapeForm& form : kForms) {
        if (form.introducer == byte && reads_[static_cast<int>(form.kind)]) {
          kind_ = form.kind;
          state_ = form.string ? State::kString : State::kControl;
          ++length_;
          return Step::kInside;
        }
      }
      state_ = State::kIdle;
      return Step::kNoSequence;
    case State::kControl:
      if (ContinuesControl(byte)) {
        ++length_;
        return Step::kInside;
      }
      state_ = State::kIdle;
      if (!EndsControl(byte)) return Step::kBroken;
      ++length_;
      return Step::kEnd;
    case State::kString:
      if (byte == kEscape) {
        state_ = State::kStringEscape;
        ++length_;
        return Step::kInside;
      }
      if (byte == kBell && FormOf(kind_).bell_ends) {
        state_ = State::kIdle;
        ++length_;
        return Step::kEnd;
      }
      // The 2 leaves out ESC and the introducer. A terminator is tested first, so a string of
      // exactly 4096 bytes can still end, while one more ordinary byte breaks it.
      if (length_ - 2 >= kMaxString) {
        state_ = State::kIdle;
        return Step::kBroken;
      }
      ++length_;
      return Step::kInside;
    case State::kStringEscape:
      if (byte == '\\') {
        state_ = State::kIdle;
        ++length_;
        return Step::kEnd;
      }
      // Another sequence begins at that ESC: the string had no terminator.
      state_ = State::kEscape;
      length_ = 1;
      return Step::kBroken;
  }
  return Step::kOutside;
}

void EscapeFramer::Continue() {
  // kind_ and length_ survive the end of a sequence, so the resumed one keeps counting from there.
  if (state_ == State::kIdle && !IsEscapeString(kind_)) {
    state_ = State::kControl;
  }
}

void EscapeFramer::Reset() {
  state_ = State::kIdle;
  length_ = 0;
}

}  // namespace ravinelo

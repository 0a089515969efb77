#include "hosts/terminal/key_decoder.h"

#include <curses.h>
#include <glib.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace ravinelo {
namespace {

constexpr unsigned char kEscape = 0x1B;
// Longer than any key's sequence; a longer one is read to its end unkept.
constexpr std::size_t kMaxSequence = 32;

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kCtrl{.ctrl = true};
constexpr KeyModifiers kAlt{.alt = true};

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8 (Meta
// counts as Alt).
std::optional<KeyModifiers> XtermModifiers(int parameter) {
  if (parameter < 1 || parameter > 16) return std::nullopt;
  const int bits = parameter - 1;
  return KeyModifiers{.shift = (bits & 1) != 0,
                      .ctrl = (bits & 4) != 0,
                      .alt = (bits & 10) != 0};
}

// The key of ESC [ n ~ in xterm's (and the VT220's) numbering.
std::optional<NamedKey> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return NamedKey::kHome;
    case 2:
      return NamedKey::kIns;
    case 3:
      return NamedKey::kDel;
    case 4:
    case 8:
      return NamedKey::kEnd;
    case 5:
      return NamedKey::kPgUp;
    case 6:
      return NamedKey::kPgDn;
    case 23:
      return NamedKey::kF11;
    case 24:
      return NamedKey::kF12;
    default:
      break;
  }
  if (n >= 11 && n <= 15) {
    return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + n - 11);
  }
  if (n >= 17 && n <= 21) {
    return static_cast<NamedKey>(static_cast<int>(NamedKey::kF6) + n - 17);
  }
  return std::nullopt;
}

// The key of ESC [ X or ESC O X.
std::optional<NamedKey> LetterKey(char introducer, unsigned char final_byte) {
  switch (final_byte) {
    case 'A':
      return NamedKey::kUp;
    case 'B':
      return NamedKey::kDown;
    case 'C':
      return NamedKey::kRight;
    case 'D':
      return NamedKey::kLeft;
    case 'H':
      return NamedKey::kHome;
    case 'F':
      return NamedKey::kEnd;
    case 'P':
      return NamedKey::kF1;
    case 'Q':
      return NamedKey::kF2;
    case 'R':
      return NamedKey::kF3;
    case 'S':
      return NamedKey::kF4;
    case 'Z':  // back tab
      if (introducer == '[') return NamedKey::kTab;
      return std::nullopt;
    case 'M':  // the keypad's Enter
      if (introducer == 'O') return NamedKey::kEnter;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The key of a whole sequence in xterm's forms: ESC [ n ~, ESC [ n ; m ~,
// ESC [ X, ESC [ 1 ; m X, ESC O X and the older ESC O m X.
std::optional<KeyEvent> XtermSequenceEvent(std::string_view sequence) {
  const char introducer = sequence[1];
  const auto final_byte = static_cast<unsigned char>(sequence.back());
  const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  // At most two numbers separated by ';'; -1 where a number is left out.
  int numbers[2] = {-1, -1};
  int count = parameters.empty() ? 0 : 1;
  for (char c : parameters) {
    if (c == ';') {
      if (count == 2) return std::nullopt;
      ++count;
    } else if (c >= '0' && c <= '9') {
      int& n = numbers[count - 1];
      n = std::min((n < 0 ? 0 : n) * 10 + (c - '0'), 9999);
    } else {
      return std::nullopt;  // private or intermediate bytes: not a key
    }
  }
  std::optional<NamedKey> key;
  int modifier = count == 2 ? numbers[1] : 1;
  if (final_byte == '~') {
    if (introducer != '[' || count == 0) return std::nullopt;
    key = TildeKey(numbers[0]);
  } else {
    key = LetterKey(introducer, final_byte);
    if (count == 2 && numbers[0] != -1 && numbers[0] != 1) return std::nullopt;
    if (count == 1) {
      if (introducer != 'O') return std::nullopt;
      modifier = numbers[0];
    }
  }
  if (modifier < 0) modifier = 1;
  std::optional<KeyModifiers> modifiers = XtermModifiers(modifier);
  if (!key || !modifiers) return std::nullopt;
  if (final_byte == 'Z') modifiers->shift = true;
  return NamedKeyEvent(*key, *modifiers);
}

// A control character: Backspace, Tab, Enter or Ctrl with a key.
KeyEvent ControlEvent(char32_t c) {
  std::optional<KeyEvent> event;
  switch (c) {
    case 0x08:  // BS, Ctrl+H
    case 0x7F:  // DEL: what most terminals send for Backspace
      event = NamedKeyEvent(NamedKey::kBackspace, kNone);
      break;
    case 0x09:  // HT, Ctrl+I
      event = NamedKeyEvent(NamedKey::kTab, kNone);
      break;
    case 0x0D:  // CR, Ctrl+M
      event = NamedKeyEvent(NamedKey::kEnter, kNone);
      break;
    default:  // Ctrl+@, Ctrl+A to Ctrl+Z, Ctrl+\ Ctrl+] Ctrl+^ Ctrl+_
      event = CharacterKeyEvent(c >= 0x01 && c <= 0x1A ? c + 0x60 : c + 0x40,
                                kCtrl);
      break;
  }
  return event.value_or(kUnlistedKey);
}

}  // namespace

std::vector<KeySequence> TerminfoKeySequences() {
  std::vector<KeySequence> result;
  const auto add = [&](const std::string& name, NamedKey key,
                       KeyModifiers modifiers) {
    const char* value = tigetstr(name.c_str());
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;
    const std::string_view bytes(value);
    // Only escape sequences: a key sent as one control character is typed
    // as that character.
    if (bytes.size() < 3 || bytes.size() > kMaxSequence ||
        static_cast<unsigned char>(bytes[0]) != kEscape ||
        (bytes[1] != '[' && bytes[1] != 'O')) {
      return;
    }
    result.push_back({std::string(bytes), key, modifiers});
  };
  const std::pair<const char*, NamedKey> plain[] = {
      {"kcuu1", NamedKey::kUp},   {"kcud1", NamedKey::kDown},
      {"kcub1", NamedKey::kLeft}, {"kcuf1", NamedKey::kRight},
      {"khome", NamedKey::kHome}, {"kend", NamedKey::kEnd},
      {"kpp", NamedKey::kPgUp},   {"knp", NamedKey::kPgDn},
      {"kich1", NamedKey::kIns},  {"kdch1", NamedKey::kDel},
      {"kent", NamedKey::kEnter}, {"ka1", NamedKey::kHome},
      {"ka3", NamedKey::kPgUp},   {"kc1", NamedKey::kEnd},
      {"kc3", NamedKey::kPgDn}};
  for (const auto& [name, key] : plain) add(name, key, kNone);
  add("kcbt", NamedKey::kTab, kShift);
  add("kri", NamedKey::kUp, kShift);
  add("kind", NamedKey::kDown, kShift);
  // kLFT, kHOM, ... are Shift with the key; the extended names with a digit
  // 3 to 7 carry xterm's modifier parameter (kUP5 is Ctrl+Up).
  const std::pair<const char*, NamedKey> modifiable[] = {
      {"UP", NamedKey::kUp},    {"DN", NamedKey::kDown},
      {"LFT", NamedKey::kLeft}, {"RIT", NamedKey::kRight},
      {"HOM", NamedKey::kHome}, {"END", NamedKey::kEnd},
      {"PRV", NamedKey::kPgUp}, {"NXT", NamedKey::kPgDn},
      {"IC", NamedKey::kIns},   {"DC", NamedKey::kDel}};
  for (const auto& [base, key] : modifiable) {
    add(std::string("k") + base, key, kShift);
    for (int parameter = 3; parameter <= 7; ++parameter) {
      add(std::string("k") + base + std::to_string(parameter), key,
          *XtermModifiers(parameter));
    }
  }
  // kf1 to kf12, then by twelves with Shift, Ctrl, Ctrl+Shift, Alt and
  // Alt+Shift, as ncurses numbers them.
  const KeyModifiers groups[] = {kNone, kShift,
                                 kCtrl, {.shift = true, .ctrl = true},
                                 kAlt,  {.shift = true, .alt = true}};
  for (int n = 1; n <= 63; ++n) {
    const auto key =
        static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + (n - 1) % 12);
    add("kf" + std::to_string(n), key, groups[(n - 1) / 12]);
  }
  return result;
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences)
    : sequences_(std::move(sequences)),
      // OSC is not read: ESC ] is Alt with ].
      framer_({EscapeKind::kCsi, EscapeKind::kSs3, EscapeKind::kDcs,
               EscapeKind::kApc}) {
  sequence_.reserve(kMaxSequence);
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<KeyEvent>& keys) {
  for (char c : bytes) Take(static_cast<unsigned char>(c), keys);
}

void KeyDecoder::Take(unsigned char byte, std::vector<KeyEvent>& keys) {
  if (framer_.InSequence()) {
    TakeInSequence(byte, keys);
    return;
  }
  if (byte == kEscape && !partial_) {
    EmitHeld(keys);
    framer_.Take(byte);
    sequence_.assign(1, static_cast<char>(kEscape));
    sequence_too_long_ = false;
    return;
  }
  if (byte < 0x80 && !partial_) {
    TakeCharacter(byte, keys);  // ASCII is itself in every locale's set
    return;
  }
  TakeCharacterByte(byte, keys);
}

void KeyDecoder::TakeInSequence(unsigned char byte,
                                std::vector<KeyEvent>& keys) {
  const EscapeFramer::Step step = framer_.Take(byte);
  const bool string = IsEscapeString(framer_.kind());
  switch (step) {
    case EscapeFramer::Step::kNoSequence:
      if (byte == kEscape) {  // Esc, and this one starts anew
        keys.push_back(*NamedKeyEvent(NamedKey::kEsc, kNone));
      } else {
        alt_ = true;
      }
      Take(byte, keys);
      return;
    case EscapeFramer::Step::kInside:
      if (!string) Keep(byte);
      return;
    case EscapeFramer::Step::kEnd:
      if (string) return;  // an answer: dropped
      Keep(byte);
      // Device attributes and XTSMGRAPHICS, and the pixel sizes of a cell
      // and of the text area: answers, no keys.
      if ((byte == 'c' || byte == 'S') && sequence_.starts_with("\x1b[?")) {
        return;
      }
      if (byte == 't' && (sequence_.starts_with("\x1b[6;") ||
                          sequence_.starts_with("\x1b[4;"))) {
        return;
      }
      if (IsStartOfLongerSequence()) {
        framer_.Continue();
        return;
      }
      FinishSequence(keys);
      return;
    case EscapeFramer::Step::kBroken:
      // Cut short by a byte that cannot be part of it: a key sequence is one
      // unlisted key, a string is dropped. An ESC that broke off a string
      // begins anew.
      if (!string) keys.push_back(kUnlistedKey);
      if (framer_.Escaped()) {
        sequence_.assign(1, static_cast<char>(kEscape));
        sequence_too_long_ = false;
      }
      Take(byte, keys);
      return;
    case EscapeFramer::Step::kOutside:
    case EscapeFramer::Step::kEscape:
      return;
  }
}

void KeyDecoder::Keep(unsigned char byte) {
  if (sequence_.size() < kMaxSequence) {
    sequence_.push_back(static_cast<char>(byte));
  } else {
    sequence_too_long_ = true;
  }
}

void KeyDecoder::TakeCharacterByte(unsigned char byte,
                                   std::vector<KeyEvent>& keys) {
  wchar_t wide = 0;
  const char c = static_cast<char>(byte);
  const std::size_t result = std::mbrtowc(&wide, &c, 1, &character_state_);
  if (result == static_cast<std::size_t>(-2)) {
    partial_ = true;
    return;
  }
  if (result == static_cast<std::size_t>(-1)) {
    // Not a character of the locale's set: one unlisted key for it. A byte
    // that broke off a started character begins anew.
    character_state_ = {};
    const bool broke_off = partial_;
    partial_ = false;
    alt_ = false;
    EmitHeld(keys);
    keys.push_back(kUnlistedKey);
    if (broke_off) Take(byte, keys);
    return;
  }
  partial_ = false;
  TakeCharacter(static_cast<char32_t>(wide), keys);
}

void KeyDecoder::TakeCharacter(char32_t c, std::vector<KeyEvent>& keys) {
  if (alt_) {
    alt_ = false;
    keys.push_back(CharacterKeyEvent(c, kAlt).value_or(kUnlistedKey));
    return;
  }
  if (c < 0x20 || c == 0x7F) {
    EmitHeld(keys);
    keys.push_back(ControlEvent(c));
    return;
  }
  // Only characters from U+0300 on (combining marks, Hangul vowels and
  // finals) compose with the one before.
  gunichar composed = 0;
  if (held_ != 0 && c >= 0x300 && g_unichar_compose(held_, c, &composed)) {
    held_ = composed;
    return;
  }
  EmitHeld(keys);
  held_ = c;
}

void KeyDecoder::EmitHeld(std::vector<KeyEvent>& keys) {
  if (held_ == 0) return;
  keys.push_back(CharacterKeyEvent(held_, kNone).value_or(kUnlistedKey));
  held_ = 0;
}

bool KeyDecoder::IsStartOfLongerSequence() const {
  if (sequence_too_long_) return false;
  return std::any_of(sequences_.begin(), sequences_.end(),
                     [&](const KeySequence& known) {
                       return known.bytes.size() > sequence_.size() &&
                              known.bytes.starts_with(sequence_);
                     });
}

void KeyDecoder::FinishSequence(std::vector<KeyEvent>& keys) {
  if (sequence_too_long_) {
    keys.push_back(kUnlistedKey);
    return;
  }
  for (const KeySequence& known : sequences_) {
    if (known.bytes == sequence_) {
      keys.push_back(
          NamedKeyEvent(known.key, known.modifiers).value_or(kUnlistedKey));
      return;
    }
  }
  keys.push_back(XtermSequenceEvent(sequence_).value_or(kUnlistedKey));
}

void KeyDecoder::EndOfBurst(std::vector<KeyEvent>& keys) {
  if (!partial_) EmitHeld(keys);
}

bool KeyDecoder::Incomplete() const { return framer_.InSequence() || partial_; }

void KeyDecoder::TimeOut(std::vector<KeyEvent>& keys) {
  if (framer_.InSequence()) {
    const auto alt_with_introducer = [&] {
      keys.push_back(CharacterKeyEvent(static_cast<unsigned char>(
                                           EscapeIntroducer(framer_.kind())),
                                       kAlt)
                         .value_or(kUnlistedKey));
    };
    if (framer_.Escaped()) {
      keys.push_back(*NamedKeyEvent(NamedKey::kEsc, kNone));
    } else if (!IsEscapeString(framer_.kind())) {
      // Alt with [ or O, or what came of a key's sequence.
      if (framer_.length() == 2) {
        alt_with_introducer();
      } else {
        FinishSequence(keys);
      }
    } else if (framer_.length() == 2) {
      alt_with_introducer();  // Alt with P or _; a string is given up
    }
    framer_.Reset();
  }
  if (partial_) {
    character_state_ = {};
    partial_ = false;
    alt_ = false;
    keys.push_back(kUnlistedKey);
  }
  EmitHeld(keys);
}

}  // namespace ravinelo

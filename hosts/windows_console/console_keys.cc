#include "hosts/windows_console/console_keys.h"

#include <string>

#include "hosts/vt/escape_framer.h"
#include "pc/utf8.h"

namespace ravinelo {
namespace {

// A key press without a PC event is still a key press: the unlisted key.
KeyEvent Key(std::optional<KeyEvent> key) { return key.value_or(kUnlistedKey); }

bool IsModifier(WORD vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

// The keys without characters. The keypad's keys with Num Lock off come as
// the cursor keys' codes already (without ENHANCED_KEY), and so act as them.
std::optional<NamedKey> Named(WORD vk) {
  switch (vk) {
    case VK_RETURN:
      return NamedKey::kEnter;
    case VK_BACK:
      return NamedKey::kBackspace;
    case VK_TAB:
      return NamedKey::kTab;
    case VK_ESCAPE:
      return NamedKey::kEsc;
    case VK_HOME:
      return NamedKey::kHome;
    case VK_UP:
      return NamedKey::kUp;
    case VK_PRIOR:
      return NamedKey::kPgUp;
    case VK_LEFT:
      return NamedKey::kLeft;
    case VK_RIGHT:
      return NamedKey::kRight;
    case VK_END:
      return NamedKey::kEnd;
    case VK_DOWN:
      return NamedKey::kDown;
    case VK_NEXT:
      return NamedKey::kPgDn;
    case VK_INSERT:
      return NamedKey::kIns;
    case VK_DELETE:
      return NamedKey::kDel;
    default:
      break;
  }
  if (vk >= VK_F1 && vk <= VK_F12) {
    return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) +
                                 (vk - VK_F1));
  }
  return std::nullopt;
}

bool IsSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// A character typed as itself: its byte, or the unlisted key for one that
// code page 437 lacks (and for the first half of a surrogate pair, whose
// character lies outside the plane that code page's characters are in).
KeyEvent Typed(wchar_t unit) {
  if (IsSurrogate(unit)) return kUnlistedKey;
  return Key(CharacterKeyEvent(static_cast<char32_t>(unit), {}));
}

}  // namespace

std::optional<KeyEvent> TranslateKeyRecord(const KEY_EVENT_RECORD& record,
                                           std::optional<char32_t> unshifted) {
  const WORD vk = record.wVirtualKeyCode;
  const wchar_t unit = record.uChar.UnicodeChar;
  if (!record.bKeyDown) {
    // Alt+digits on the keypad: the character comes with Alt's release.
    if (vk == VK_MENU && unit != 0) return Typed(unit);
    return std::nullopt;
  }
  const DWORD state = record.dwControlKeyState;
  const bool right_alt = (state & RIGHT_ALT_PRESSED) != 0;
  const bool left_ctrl = (state & LEFT_CTRL_PRESSED) != 0;
  // AltGr is reported as the right Alt with the left Ctrl; its character
  // is the layout's.
  const bool alt_gr = right_alt && left_ctrl && unit >= 0x20;
  const KeyModifiers modifiers{
      .shift = (state & SHIFT_PRESSED) != 0,
      .ctrl =
          !alt_gr && (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0,
      .alt = !alt_gr && (state & LEFT_ALT_PRESSED) != 0};
  if (vk == VK_CANCEL) return KeyEvent{0, 0, true};
  if (auto named = Named(vk)) return Key(NamedKeyEvent(*named, modifiers));
  if (IsModifier(vk)) return std::nullopt;
  if (IsSurrogate(unit) && unit >= 0xDC00) return std::nullopt;
  if (!modifiers.ctrl && !modifiers.alt) {
    // Keys of no character (and the key code 0 of keys the console cannot
    // name) are unlisted.
    return unit == 0 ? kUnlistedKey : Typed(unit);
  }
  if (vk >= 'A' && vk <= 'Z') {
    return Key(
        CharacterKeyEvent(static_cast<char32_t>(vk - 'A' + 'a'), modifiers));
  }
  if (vk >= '0' && vk <= '9') {
    return Key(CharacterKeyEvent(static_cast<char32_t>(vk), modifiers));
  }
  if (unshifted) {
    return Key(CharacterKeyEvent(
        *unshifted, {.ctrl = modifiers.ctrl, .alt = modifiers.alt}));
  }
  return kUnlistedKey;
}

std::vector<KeyEvent> KeysOfText(std::string_view text) {
  std::vector<KeyEvent> keys;
  EscapeFramer framer({EscapeKind::kCsi, EscapeKind::kSs3, EscapeKind::kDcs,
                       EscapeKind::kOsc, EscapeKind::kApc});
  std::string plain;  // the bytes outside sequences, as they come
  const auto take_plain = [&] {
    for (std::size_t at = 0; at < plain.size();) {
      const std::optional<char32_t> character = NextUtf8(plain, at);
      if (!character) continue;
      const char32_t c = *character;
      std::optional<KeyEvent> key;
      switch (c) {
        case U'\r':
          key = NamedKeyEvent(NamedKey::kEnter, {});
          break;
        case U'\t':
          key = NamedKeyEvent(NamedKey::kTab, {});
          break;
        case U'\x7f':
        case U'\b':
          key = NamedKeyEvent(NamedKey::kBackspace, {});
          break;
        case U'\x1b':
          key = NamedKeyEvent(NamedKey::kEsc, {});
          break;
        default:
          if (c >= 0x20) {
            key = CharacterKeyEvent(c, {});
          } else if (c >= 0x01 && c <= 0x1A) {
            // Ctrl and a letter (Ctrl+C among them) as a terminal sends it.
            key = CharacterKeyEvent(U'a' + (c - 1), {.ctrl = true});
          }
          break;
      }
      if (key) keys.push_back(*key);
    }
    plain.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    const char byte = text[i];
    switch (framer.Take(static_cast<unsigned char>(byte))) {
      case EscapeFramer::Step::kOutside:
        plain += byte;
        break;
      case EscapeFramer::Step::kNoSequence:
        // ESC and a byte that begins no sequence: Esc, and the byte again.
        plain += '\x1b';
        continue;
      case EscapeFramer::Step::kBroken:
        continue;  // the sequence is dropped, the byte taken again
      default:
        break;  // within a sequence, or its end: dropped
    }
    ++i;
  }
  // A lone ESC at the end is the Esc key; a sequence cut off is dropped.
  if (framer.Escaped()) plain += '\x1b';
  take_plain();
  return keys;
}

}  // namespace ravinelo

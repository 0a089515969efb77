// Terminal input to PC key events: the keyboard table with its scan codes.
#include "platform/terminal/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravinelo {
namespace {

using Kind = DecodedInput::Kind;

// Key codes as ncurses might number the extended keys of a terminal.
constexpr ExtendedKeyCodes kExtended{.ctrl_left = 600,
                                     .ctrl_right = 601,
                                     .ctrl_end = 602,
                                     .ctrl_pgdn = 603,
                                     .ctrl_home = 604,
                                     .ctrl_pgup = 605};

// Expected key event: the character byte and the scan code. Scan 0 stands in the table for
// characters expected without one, such as 'ä' and the comma.
DecodedInput K(std::uint8_t byte, std::uint8_t scan) {
  return {Kind::kKey, KeyEvent{byte, scan}};
}
// A key without a character has byte 0 and is told apart by its scan code alone, as the cursor
// keys and Alt+letter are.
DecodedInput S(std::uint8_t scan) { return K(0, scan); }

// Input arrives in two kinds, characters and curses key codes. They are kept apart because their
// numbers may overlap: a code such as 600 is also a valid character.
TerminalInput C(char32_t c) { return TerminalInput::Char(c); }
TerminalInput Code(int code) { return TerminalInput::Key(code); }

// One row of the table: the whole input sequence and all the events it must give. The two lists
// may differ in length, since Esc and a letter can join into one event.
struct Case {
  std::string name;
  std::vector<TerminalInput> inputs;
  std::vector<DecodedInput> expected;
};

class KeyDecoderTest : public ::testing::TestWithParam<Case> {};

// Each row is decoded in one call, so what the decoder carries from one input to the next, such as
// a pending Esc, shows in the result.
TEST_P(KeyDecoderTest, Decodes) {
  const Case& c = GetParam();
  EXPECT_EQ(DecodeInputs(c.inputs, kExtended), c.expected) << c.name;
}

// Ctrl+C arrives as character 3 but must give byte 0 and scan 0 with the third member set, not
// K(0x03, ...) like the other Ctrl+letters.
const DecodedInput kBreak{Kind::kKey, KeyEvent{0, 0, true}};
const DecodedInput kBell{Kind::kBell, {}};
const DecodedInput kEsc = K(0x1B, 0x01);

// A letter keeps its scan code whatever is held with it: 'a' is (0x61, 0x1E), Ctrl+A (0x01, 0x1E)
// and Alt+a (0, 0x1E). Alt+digits have codes of their own, 0x78 for 1 up to 0x80 for 9, then 0x81
// for 0. Esc joins the next input only if that has an Alt code; otherwise both come out
// separately. In Esc Esc b the first Esc stands alone and the second makes Alt+b. F1 to F10 run
// from 0x3B to 0x44, but F11 jumps to 0x85.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyDecoderTest,
    ::testing::Values(
        // Characters become their code-page-437 bytes.
        Case{"letter", {C('a')}, {K('a', 0x1E)}},
        Case{"capital", {C('Q')}, {K('Q', 0x10)}},
        Case{"digit", {C('7')}, {K('7', 0x08)}},
        Case{"space", {C(' ')}, {K(' ', 0x39)}},
        Case{"punctuation", {C(',')}, {K(',', 0)}},
        Case{"a umlaut", {C(U'ä')}, {K(0x84, 0)}},
        Case{"o umlaut", {C(U'ö')}, {K(0x94, 0)}},
        Case{"capital O umlaut", {C(U'Ö')}, {K(0x99, 0)}},
        Case{"box drawing", {C(U'═')}, {K(0xCD, 0)}},
        Case{"not in the code page", {C(U'€'), C('x')}, {kBell, K('x', 0x2D)}},
        Case{"cjk", {C(U'漢')}, {kBell}},
        // Control characters.
        Case{"CR is Enter", {C('\r')}, {K(0x0D, 0x1C)}},
        Case{"KEY_ENTER", {Code(KEY_ENTER)}, {K(0x0D, 0x1C)}},
        Case{"LF is Ctrl+J", {C('\n')}, {K(0x0A, 0x24)}},
        Case{"DEL is Backspace", {C(0x7F)}, {K(0x08, 0x0E)}},
        Case{"BS is Backspace", {C(0x08)}, {K(0x08, 0x0E)}},
        Case{"KEY_BACKSPACE", {Code(KEY_BACKSPACE)}, {K(0x08, 0x0E)}},
        Case{"Tab", {C('\t')}, {K(0x09, 0x0F)}},
        Case{"Shift+Tab", {Code(KEY_BTAB)}, {S(0x0F)}},
        Case{"Ctrl+A", {C(0x01)}, {K(0x01, 0x1E)}},
        Case{"Ctrl+E", {C(0x05)}, {K(0x05, 0x12)}},
        Case{"Ctrl+Z", {C(0x1A)}, {K(0x1A, 0x2C)}},
        Case{"Ctrl+C is the break", {C(0x03)}, {kBreak}},
        Case{"Ctrl+backslash", {C(0x1C)}, {K(0x1C, 0x2B)}},
        Case{"Ctrl+close bracket", {C(0x1D)}, {K(0x1D, 0x1B)}},
        Case{"Ctrl+caret", {C(0x1E)}, {K(0x1E, 0x07)}},
        Case{"Ctrl+underscore", {C(0x1F)}, {K(0x1F, 0x0C)}},
        Case{"Ctrl+at", {C(0x00)}, {S(0x03)}},
        // Esc alone, and as the Alt prefix.
        Case{"Esc alone", {C(0x1B)}, {kEsc}},
        Case{"Alt+a", {C(0x1B), C('a')}, {S(0x1E)}},
        Case{"Alt+M", {C(0x1B), C('M')}, {S(0x32)}},
        Case{"Alt+1", {C(0x1B), C('1')}, {S(0x78)}},
        Case{"Alt+9", {C(0x1B), C('9')}, {S(0x80)}},
        Case{"Alt+0", {C(0x1B), C('0')}, {S(0x81)}},
        Case{"Esc then punctuation", {C(0x1B), C('.')}, {kEsc, K('.', 0)}},
        Case{"Esc Esc", {C(0x1B), C(0x1B)}, {kEsc, kEsc}},
        Case{"Esc Esc letter", {C(0x1B), C(0x1B), C('b')}, {kEsc, S(0x30)}},
        Case{"Esc then a key code", {C(0x1B), Code(KEY_UP)}, {kEsc, S(0x48)}},
        Case{"letter after Alt+x",
             {C(0x1B), C('x'), C('y')},
             {S(0x2D), K('y', 0x15)}},
        // Function and cursor keys.
        Case{"F1", {Code(KEY_F(1))}, {S(0x3B)}},
        Case{"F10", {Code(KEY_F(10))}, {S(0x44)}},
        Case{"F11", {Code(KEY_F(11))}, {S(0x85)}},
        Case{"F12", {Code(KEY_F(12))}, {S(0x86)}},
        Case{"Shift+F1 as F13", {Code(KEY_F(13))}, {S(0x54)}},
        Case{"Home", {Code(KEY_HOME)}, {S(0x47)}},
        Case{"Up", {Code(KEY_UP)}, {S(0x48)}},
        Case{"PgUp", {Code(KEY_PPAGE)}, {S(0x49)}},
        Case{"Left", {Code(KEY_LEFT)}, {S(0x4B)}},
        Case{"Right", {Code(KEY_RIGHT)}, {S(0x4D)}},
        Case{"End", {Code(KEY_END)}, {S(0x4F)}},
        Case{"Down", {Code(KEY_DOWN)}, {S(0x50)}},
        Case{"PgDn", {Code(KEY_NPAGE)}, {S(0x51)}},
        Case{"Ins", {Code(KEY_IC)}, {S(0x52)}},
        Case{"Del", {Code(KEY_DC)}, {S(0x53)}},
        Case{"keypad Home", {Code(KEY_A1)}, {S(0x47)}},
        Case{"keypad PgDn", {Code(KEY_C3)}, {S(0x51)}},
        Case{"Ctrl+Left", {Code(600)}, {S(0x73)}},
        Case{"Ctrl+Right", {Code(601)}, {S(0x74)}},
        Case{"Ctrl+End", {Code(602)}, {S(0x75)}},
        Case{"Ctrl+PgDn", {Code(603)}, {S(0x76)}},
        Case{"Ctrl+Home", {Code(604)}, {S(0x77)}},
        Case{"Ctrl+PgUp", {Code(605)}, {S(0x84)}},
        Case{"resize", {Code(KEY_RESIZE)}, {{Kind::kResize, {}}}},
        Case{"unknown key code", {Code(KEY_MOUSE)}, {{Kind::kIgnored, {}}}},
        Case{"typed reply", {C('1'), C('\r')}, {K('1', 0x02), K(0x0D, 0x1C)}}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "Ctrl+A" becomes Ctrl_A.
      // The results must stay unique: two names that differ only in punctuation would collide. The
      // cast is needed because isalnum is undefined for negative values.
      std::string name;
      for (char c : info.param.name) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

// The same code 600 is Ctrl+Left in the table above. With a default ExtendedKeyCodes it must be
// ignored, which shows that its meaning comes from the codes passed in and not from a fixed
// number.
TEST(KeyDecoderTest, TerminalWithoutExtendedKeysIgnoresUnknownCodes) {
  const std::vector<TerminalInput> inputs = {Code(600)};
  const std::vector<DecodedInput> ignored = {{Kind::kIgnored, {}}};
  EXPECT_EQ(DecodeInputs(inputs, ExtendedKeyCodes{}), ignored);
}

}  // namespace
}  // namespace ravinelo

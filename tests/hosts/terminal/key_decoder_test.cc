// Terminal bytes to PC key events: what xterm, tmux, GNU screen and the Linux
// console send for each key, decoded with the keys of their own terminfo
// entries.
#include "hosts/terminal/key_decoder.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <map>
#include <string>
#include <vector>

namespace ravinelo {
namespace {

// The key sequences of the terminfo entry `term`, read once per entry.
const std::vector<KeySequence>& SequencesOf(const std::string& term) {
  // Elements of a std::map stay in place when others are added, so the reference handed out for
  // one entry stays valid while later calls add more.
  static std::map<std::string, std::vector<KeySequence>> cache;
  auto found = cache.find(term);
  if (found != cache.end()) return found->second;
  // setupterm wants a descriptor for the terminal. /dev/null will do, as the entry is looked up by
  // name, and the output of the test program need not be a terminal at all.
  const int fd = open("/dev/null", O_WRONLY);
  int error = 0;
  std::vector<KeySequence> sequences;
  // With a non-null error pointer setupterm returns an error for an entry it cannot find. With a
  // null one it would print a message and end the whole test program.
  if (setupterm(term.c_str(), fd, &error) == OK) {
    // The call takes no entry name, so it has to run while the entry that setupterm has just
    // loaded is the current one, before del_curterm frees it.
    sequences = TerminfoKeySequences();
    del_curterm(cur_term);
  }
  close(fd);
  // This check has to stand before the move below, which takes the contents of the vector. A
  // missing entry is cached as an empty list too, so the failure is reported at its first use and
  // later calls return the empty list without a word.
  EXPECT_FALSE(sequences.empty()) << "no terminfo entry " << term;
  return cache.emplace(term, std::move(sequences)).first->second;
}

// Decodes `bytes` as one burst of input and lets the escape delay pass.
std::vector<KeyEvent> Decode(KeyDecoder& decoder, std::string_view bytes) {
  std::vector<KeyEvent> keys;
  decoder.Feed(bytes, keys);
  // The last character of a burst is held back until here, because a combining mark may still
  // follow it: Feed("a") alone adds no key, and this call then adds 'a'.
  decoder.EndOfBurst(keys);
  // What still waits now is an escape sequence that has not ended. A lone "\033" becomes Esc
  // through the time-out, and "\033[1;5" becomes one unlisted key.
  if (decoder.Incomplete()) decoder.TimeOut(keys);
  return keys;
}

class KeyDecoderTest : public ::testing::Test {
 protected:
  // The cases with multi-byte characters, such as "\xc3\xa4", are UTF-8. The locale belongs to the
  // whole process, so it is set before each test instead of relying on what ran earlier.
  void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }
};

// A key that gives a character: K('a', 0x1E) is the character and the scan code. A scan code of 0
// goes with characters such as a umlaut, K(0x84, 0), which are expected without a key position.
KeyEvent K(std::uint8_t byte, std::uint8_t scan) { return {byte, scan}; }
// A key without a character, told by its scan code alone, with 0 as the byte: Up is {0, 0x48}.
// Ctrl+at is expected in this form too, as S(0x03), although the terminal sends a byte for it.
KeyEvent S(std::uint8_t scan) { return {0, scan}; }
const KeyEvent kEsc = K(0x1B, 0x01);
const KeyEvent kEnter = K(0x0D, 0x1C);
// The one result for input that is complete but has no PC key here: unknown sequences, characters
// such as the euro sign, and Alt with a key such as Enter. It takes the place of the input, so
// nothing the user typed vanishes without an event.
const KeyEvent kUnlisted = kUnlistedKey;

struct Case {
  const char* term;
  const char* key;  // what was pressed
  // A std::string and not a const char*, because Ctrl+at sends a zero byte, which would end a C
  // string and leave the case empty.
  std::string bytes;
  // The complete list in order: a key too many, one missing or two swapped fails the case.
  std::vector<KeyEvent> expected;
};

// The number after the semicolon is 1 plus the modifier bits: Shift 1, Alt 2, Ctrl 4, Meta 8. In
// "\033[1;6D" 6 - 1 = 5 is Ctrl and Shift, expected as Ctrl+Left; in "\033[1;7A" 6 is Ctrl and
// Alt, and Alt wins. When adding rows, mind the escapes: an octal one ends after three digits, so
// "\0331" is ESC and '1', but a hexadecimal one runs on through every hex digit, so a letter from
// a to f right after it would be swallowed. "\xe4q" works because q is no hex digit.
const Case kCases[] = {
    // xterm, cursor keys in normal and in application mode.
    {"xterm-256color", "Up", "\033[A", {S(0x48)}},
    {"xterm-256color", "Up (application mode)", "\033OA", {S(0x48)}},
    {"xterm-256color", "Down", "\033[B", {S(0x50)}},
    {"xterm-256color", "Right", "\033OC", {S(0x4D)}},
    {"xterm-256color", "Left", "\033[D", {S(0x4B)}},
    {"xterm-256color", "Home", "\033[H", {S(0x47)}},
    {"xterm-256color", "End", "\033OF", {S(0x4F)}},
    {"xterm-256color", "Ins", "\033[2~", {S(0x52)}},
    {"xterm-256color", "Del", "\033[3~", {S(0x53)}},
    {"xterm-256color", "PgUp", "\033[5~", {S(0x49)}},
    {"xterm-256color", "PgDn", "\033[6~", {S(0x51)}},
    {"xterm-256color", "F1", "\033OP", {S(0x3B)}},
    {"xterm-256color", "F4", "\033OS", {S(0x3E)}},
    {"xterm-256color", "F5", "\033[15~", {S(0x3F)}},
    {"xterm-256color", "F10", "\033[21~", {S(0x44)}},
    {"xterm-256color", "F11", "\033[23~", {S(0x85)}},
    {"xterm-256color", "F12", "\033[24~", {S(0x86)}},
    {"xterm-256color", "Shift+Tab", "\033[Z", {S(0x0F)}},
    {"xterm-256color", "keypad Enter", "\033OM", {kEnter}},
    // xterm, Shift with a cursor or editing key: the key alone.
    {"xterm-256color", "Shift+Up", "\033[1;2A", {S(0x48)}},
    {"xterm-256color", "Shift+Home", "\033[1;2H", {S(0x47)}},
    {"xterm-256color", "Shift+End", "\033[1;2F", {S(0x4F)}},
    {"xterm-256color", "Shift+Ins", "\033[2;2~", {S(0x52)}},
    {"xterm-256color", "Shift+Del", "\033[3;2~", {S(0x53)}},
    {"xterm-256color", "Shift+PgDn", "\033[6;2~", {S(0x51)}},
    // xterm, Ctrl and Alt with a cursor or editing key.
    {"xterm-256color", "Ctrl+Up", "\033[1;5A", {S(0x8D)}},
    {"xterm-256color", "Ctrl+Down", "\033[1;5B", {S(0x91)}},
    {"xterm-256color", "Ctrl+Left", "\033[1;5D", {S(0x73)}},
    {"xterm-256color", "Ctrl+Right", "\033[1;5C", {S(0x74)}},
    {"xterm-256color", "Ctrl+Home", "\033[1;5H", {S(0x77)}},
    {"xterm-256color", "Ctrl+End", "\033[1;5F", {S(0x75)}},
    {"xterm-256color", "Ctrl+PgUp", "\033[5;5~", {S(0x84)}},
    {"xterm-256color", "Ctrl+PgDn", "\033[6;5~", {S(0x76)}},
    {"xterm-256color", "Ctrl+Ins", "\033[2;5~", {S(0x92)}},
    {"xterm-256color", "Ctrl+Del", "\033[3;5~", {S(0x93)}},
    {"xterm-256color", "Ctrl+Shift+Left", "\033[1;6D", {S(0x73)}},
    {"xterm-256color", "Alt+Up", "\033[1;3A", {S(0x98)}},
    {"xterm-256color", "Alt+Left", "\033[1;3D", {S(0x9B)}},
    {"xterm-256color", "Alt+Del", "\033[3;3~", {S(0xA3)}},
    {"xterm-256color", "Ctrl+Alt+Up", "\033[1;7A", {S(0x98)}},
    // xterm's Meta (modifier bit 8, as with metaSendsEscape off): Alt.
    {"xterm-256color", "Meta+Up", "\033[1;9A", {S(0x98)}},
    {"xterm-256color", "Meta+Del", "\033[3;9~", {S(0xA3)}},
    {"xterm-256color", "Meta+F1", "\033[1;9P", {S(0x68)}},
    {"xterm-256color", "Meta+Alt+Left", "\033[1;11D", {S(0x9B)}},
    // xterm, function keys with modifiers.
    {"xterm-256color", "Shift+F1", "\033[1;2P", {S(0x54)}},
    {"xterm-256color", "Shift+F10", "\033[21;2~", {S(0x5D)}},
    {"xterm-256color", "Ctrl+F1", "\033[1;5P", {S(0x5E)}},
    {"xterm-256color", "Ctrl+F10", "\033[21;5~", {S(0x67)}},
    {"xterm-256color", "Alt+F1", "\033[1;3P", {S(0x68)}},
    {"xterm-256color", "Alt+F10", "\033[21;3~", {S(0x71)}},
    {"xterm-256color", "Shift+F12", "\033[24;2~", {S(0x88)}},
    {"xterm-256color", "Ctrl+F11", "\033[23;5~", {S(0x89)}},
    {"xterm-256color", "Alt+F12", "\033[24;3~", {S(0x8C)}},
    {"xterm-256color", "Ctrl+Tab", "\033[9;5~", {kUnlisted}},
    // xterm, Alt with a character (the Esc prefix), and Esc itself.
    {"xterm-256color", "Alt+a", "\033a", {S(0x1E)}},
    {"xterm-256color", "Alt+M", "\033M", {S(0x32)}},
    {"xterm-256color", "Alt+1", "\0331", {S(0x78)}},
    {"xterm-256color", "Alt+0", "\0330", {S(0x81)}},
    {"xterm-256color", "Alt+Enter", "\033\r", {kUnlisted}},
    {"xterm-256color", "Alt+Backspace", "\033\x7f", {kUnlisted}},
    {"xterm-256color", "Alt+period", "\033.", {kUnlisted}},
    {"xterm-256color", "Alt+a umlaut", "\033\xc3\xa4", {kUnlisted}},
    {"xterm-256color", "Alt+[", "\033[", {kUnlisted}},
    {"xterm-256color", "Alt+O", "\033O", {S(0x18)}},
    {"xterm-256color", "Esc", "\033", {kEsc}},
    {"xterm-256color", "Esc Esc", "\033\033", {kEsc, kEsc}},
    {"xterm-256color", "Esc then Up", "\033\033[A", {kEsc, S(0x48)}},
    // Sequences without a key: one unlisted key each, read to the end.
    {"xterm-256color", "ESC [ 9 9 ~", "\033[99~", {kUnlisted}},
    {"xterm-256color", "an unknown final byte", "\033[1;5X", {kUnlisted}},
    {"xterm-256color", "a mouse report", "\033[<0;12;7M", {kUnlisted}},
    {"xterm-256color", "a focus report", "\033[I", {kUnlisted}},
    {"xterm-256color", "three parameters", "\033[1;5;2A", {kUnlisted}},
    {"xterm-256color", "modifier out of range", "\033[1;99A", {kUnlisted}},
    {"xterm-256color", "cut by Esc", "\033[1;\033[A", {kUnlisted, S(0x48)}},
    {"xterm-256color",
     "cut by a letter byte",
     "\033[1;5\rx",
     {kUnlisted, kEnter, K('x', 0x2D)}},
    {"xterm-256color", "cut at the end", "\033[1;5", {kUnlisted}},
    // Characters.
    {"xterm-256color", "letter", "a", {K('a', 0x1E)}},
    {"xterm-256color", "capital", "Q", {K('Q', 0x10)}},
    {"xterm-256color", "digit", "7", {K('7', 0x08)}},
    {"xterm-256color", "space", " ", {K(' ', 0x39)}},
    {"xterm-256color", "a umlaut", "\xc3\xa4", {K(0x84, 0)}},
    {"xterm-256color", "O umlaut", "\xc3\x96", {K(0x99, 0)}},
    {"xterm-256color", "box drawing", "\xe2\x95\x90", {K(0xCD, 0)}},
    {"xterm-256color",
     "e and a combining diaeresis",
     "e\xcc\x88",
     {K(0x89, 0)}},
    {"xterm-256color",
     "a, a combining ring, then x",
     "a\xcc\x8ax",
     {K(0x86, 0), K('x', 0x2D)}},
    {"xterm-256color", "x with diaeresis, composed", "x\xcc\x88", {kUnlisted}},
    {"xterm-256color",
     "q and a mark nothing composes with",
     "q\xcc\x88",
     {K('q', 0x10), kUnlisted}},
    {"xterm-256color", "CJK", "\xe4\xb8\xad", {kUnlisted}},
    {"xterm-256color",
     "euro, then x",
     "\xe2\x82\xacx",
     {kUnlisted, K('x', 0x2D)}},
    {"xterm-256color", "emoji", "\xf0\x9f\x98\x80", {kUnlisted}},
    {"xterm-256color", "a byte no character starts with", "\xff", {kUnlisted}},
    {"xterm-256color",
     "a character broken off",
     "\xe4q",
     {kUnlisted, K('q', 0x10)}},
    {"xterm-256color", "a character cut at the end", "\xe4\xb8", {kUnlisted}},
    // Control characters.
    {"xterm-256color", "Enter", "\r", {kEnter}},
    {"xterm-256color", "Ctrl+J", "\n", {K(0x0A, 0x24)}},
    {"xterm-256color", "Backspace as DEL", "\x7f", {K(0x08, 0x0E)}},
    {"xterm-256color", "Backspace as BS", "\b", {K(0x08, 0x0E)}},
    {"xterm-256color", "Tab", "\t", {K(0x09, 0x0F)}},
    {"xterm-256color", "Ctrl+A", "\x01", {K(0x01, 0x1E)}},
    {"xterm-256color", "Ctrl+C", "\x03", {K(0x03, 0x2E)}},
    {"xterm-256color", "Ctrl+Z", "\x1a", {K(0x1A, 0x2C)}},
    {"xterm-256color", "Ctrl+backslash", "\x1c", {K(0x1C, 0x2B)}},
    {"xterm-256color", "Ctrl+close bracket", "\x1d", {K(0x1D, 0x1B)}},
    {"xterm-256color", "Ctrl+caret", "\x1e", {K(0x1E, 0x07)}},
    {"xterm-256color", "Ctrl+underscore", "\x1f", {K(0x1F, 0x0C)}},
    {"xterm-256color", "Ctrl+at", std::string(1, '\0'), {S(0x03)}},
    {"xterm-256color", "a reply", "1\r", {K('1', 0x02), kEnter}},
    // tmux, as it sends keys to its panes.
    {"tmux-256color", "Up", "\033OA", {S(0x48)}},
    {"tmux-256color", "Home", "\033[1~", {S(0x47)}},
    {"tmux-256color", "End", "\033[4~", {S(0x4F)}},
    {"tmux-256color", "Del", "\033[3~", {S(0x53)}},
    {"tmux-256color", "F1", "\033OP", {S(0x3B)}},
    {"tmux-256color", "Shift+F5", "\033[15;2~", {S(0x58)}},
    {"tmux-256color", "Ctrl+Up", "\033[1;5A", {S(0x8D)}},
    {"tmux-256color", "Ctrl+Left", "\033[1;5D", {S(0x73)}},
    {"tmux-256color", "Shift+Tab", "\033[Z", {S(0x0F)}},
    // GNU screen, and tmux under TERM=screen-256color: the entry names no
    // modified keys, which come in xterm's forms.
    {"screen-256color", "Home", "\033[1~", {S(0x47)}},
    {"screen-256color", "End", "\033[4~", {S(0x4F)}},
    {"screen-256color", "F1", "\033OP", {S(0x3B)}},
    {"screen-256color", "F5", "\033[15~", {S(0x3F)}},
    {"screen-256color", "Ctrl+Left", "\033[1;5D", {S(0x73)}},
    {"screen-256color", "Ctrl+Right", "\033[1;5C", {S(0x74)}},
    {"screen-256color", "Ctrl+End", "\033[1;5F", {S(0x75)}},
    {"screen-256color", "Ctrl+Up", "\033[1;5A", {S(0x8D)}},
    {"screen-256color", "Shift+Del", "\033[3;2~", {S(0x53)}},
    // The Linux console.
    {"linux", "F1", "\033[[A", {S(0x3B)}},
    {"linux", "F5", "\033[[E", {S(0x3F)}},
    {"linux", "F6", "\033[17~", {S(0x40)}},
    {"linux", "F12", "\033[24~", {S(0x86)}},
    {"linux", "Home", "\033[1~", {S(0x47)}},
    {"linux", "End", "\033[4~", {S(0x4F)}},
    {"linux", "Ins", "\033[2~", {S(0x52)}},
    {"linux", "Up", "\033[A", {S(0x48)}},
    {"linux", "PgDn", "\033[6~", {S(0x51)}},
    {"linux", "Alt+x", "\033x", {S(0x2D)}},
    {"linux", "an unknown F key form", "\033[[Z", {kUnlisted}},
    // The terminal's answers to the start-up queries, arriving late among
    // keys: only the keys come out.
    {"xterm-256color",
     "x, then xterm -ti vt340's answers",
     "x\033P1$r0;48:2::1:2:3m\033\\\033[?1;0;1024S"
     "\033[?63;1;2;4;6;9;15;16;22;28c",
     {K('x', 0x2D)}},
    {"xterm-256color",
     "kitty's answers, then Enter",
     "\033_Gi=31;OK\033\\\033P0+r524742\033\\\033[?62;c\r",
     {kEnter}},
    {"xterm-256color", "Alt+P", "\033P", {S(0x19)}},
    {"xterm-256color", "Alt+underscore", "\033_", {kUnlisted}},
    {"xterm-256color",
     "a string cut by a key's sequence",
     "\033Pabc\033[A",
     {S(0x48)}},
};

// Runs the whole table in one test. The checks are EXPECTs, so one wrong key does not hide the
// rows after it, and the message names the terminal and the key pressed.
TEST_F(KeyDecoderTest, BytesOfEachTerminalGiveThePcKey) {
  for (const Case& c : kCases) {
    // A new decoder for each row, so that bytes left waiting by one case cannot change the next.
    KeyDecoder decoder(SequencesOf(c.term));
    EXPECT_EQ(Decode(decoder, c.bytes), c.expected) << c.term << ": " << c.key;
  }
}

// A read may end anywhere: a sequence or character split between reads
// decodes as when it comes whole.
TEST_F(KeyDecoderTest, SplitBetweenReadsDecodesAsWhole) {
  // One of each kind that can be cut: letters, a modified cursor key, a two-byte character, an
  // editing key, a letter with a combining mark, a console F key, a control character, Alt with a
  // letter, Enter and an unknown sequence.
  const std::string input =
      "ab\033[1;5A\xc3\xa4\033[3~e\xcc\x88\033[[A\x03\033x\r\033[99~";
  // The console's entry, because "\033[[A" in the input is its F1.
  KeyDecoder whole(SequencesOf("linux"));
  const std::vector<KeyEvent> expected = Decode(whole, input);
  // The expected keys come from the decoder itself, so their number is checked apart: a, b,
  // Ctrl+Up, a umlaut, Del, e with diaeresis, F1, Ctrl+C, Alt+x, Enter and the unlisted key make
  // 11.
  ASSERT_EQ(expected.size(), 11u);
  // From 1 to size - 1, so that both parts have at least one byte.
  for (std::size_t split = 1; split < input.size(); ++split) {
    KeyDecoder decoder(SequencesOf("linux"));
    std::vector<KeyEvent> keys;
    // No EndOfBurst between the two parts: it would send out a character that still waits for its
    // mark. Cut after the "e", the decoder must keep it until "\xcc\x88" arrives, and then give
    // the single key 0x89.
    decoder.Feed(std::string_view(input).substr(0, split), keys);
    decoder.Feed(std::string_view(input).substr(split), keys);
    decoder.EndOfBurst(keys);
    // The input ends with a finished sequence, so no time-out is needed here, unlike in Decode.
    EXPECT_FALSE(decoder.Incomplete());
    EXPECT_EQ(keys, expected) << "split at " << split;
  }
}

// Esc waits for the escape delay: only its time-out makes it Esc, and a
// character waits only for the end of its burst.
TEST_F(KeyDecoderTest, EscWaitsForTheTimeOutAndCharactersForTheBurstEnd) {
  KeyDecoder decoder(SequencesOf("xterm-256color"));
  std::vector<KeyEvent> keys;
  decoder.Feed("a", keys);
  EXPECT_TRUE(keys.empty());
  // The letter is held, yet the decoder does not count as incomplete: the caller need not wait out
  // the escape delay for it, as the end of the burst is enough.
  EXPECT_FALSE(decoder.Incomplete());
  decoder.EndOfBurst(keys);
  EXPECT_EQ(keys, std::vector<KeyEvent>{K('a', 0x1E)});
  // The decoder adds to the vector and does not replace what is in it, so the letter has to go
  // before the next comparison.
  keys.clear();
  decoder.Feed("\033", keys);
  decoder.EndOfBurst(keys);
  EXPECT_TRUE(keys.empty());
  // After the end of the burst a lone ESC may still be the start of a sequence whose rest has not
  // arrived. Incomplete tells the caller to wait and then call TimeOut.
  EXPECT_TRUE(decoder.Incomplete());
  decoder.TimeOut(keys);
  EXPECT_EQ(keys, std::vector<KeyEvent>{kEsc});
  EXPECT_FALSE(decoder.Incomplete());
}

// A hostile sequence of any length is read to its end as one key, without
// keeping it.
TEST_F(KeyDecoderTest, EndlessSequenceIsOneUnlistedKey) {
  KeyDecoder decoder(SequencesOf("xterm-256color"));
  std::vector<KeyEvent> keys;
  decoder.Feed("\033[", keys);
  // 1 << 20 is 1,048,576 digits, fed eight times below: a single parameter of over eight million
  // digits, far beyond what an integer could hold.
  const std::string digits(1 << 20, '1');
  for (int i = 0; i < 8; ++i) decoder.Feed(digits, keys);
  // As long as no final byte has come, the sequence gives no key, not even an unlisted one.
  EXPECT_TRUE(keys.empty());
  // The "~" ends the sequence, and the "x" after it shows that the decoder has returned to reading
  // plain characters.
  decoder.Feed("~x", keys);
  decoder.EndOfBurst(keys);
  // The parentheses round the vector are needed: the preprocessor would take the comma between the
  // two keys, which stands only in braces, as the start of another macro argument.
  EXPECT_EQ(keys, (std::vector<KeyEvent>{kUnlisted, K('x', 0x2D)}));
}

}  // namespace
}  // namespace ravinelo

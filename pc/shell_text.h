// Text for the lines the program prints to the shell it was started from
// (standard error and standard output, outside the screen): file names,
// arguments and variables hold whatever bytes a user or another program put
// in them, and must never reach the terminal as its control sequences.
#ifndef RAVINELO_PC_SHELL_TEXT_H_
#define RAVINELO_PC_SHELL_TEXT_H_

#include <string>
#include <string_view>

namespace ravinelo {

// The character set of the terminal that reads the text: UTF-8, or one of
// a byte a character (Latin-1 and the like), whose bytes 0x80 to 0x9F are
// the C1 controls.
enum class ShellCharset { kUtf8, kSingleByte };

// `bytes` as text that cannot drive a terminal. Printable ASCII stays as it
// is, and so does, for UTF-8, every well-formed UTF-8 character from U+00A0
// on, for a set of single bytes every byte from 0xA0 on; the C0 controls,
// DEL, the C1 controls (U+0080 to U+009F, as raw bytes or in UTF-8) and, for
// UTF-8, every byte that is not part of a well-formed UTF-8 character are
// written byte for byte as bash's $'...' writes them: \a \b \t \n \v \f \r
// \e and \xHH for the others; a backslash is doubled, so the text says
// exactly which bytes there were.
std::string EscapeControls(std::string_view bytes,
                           ShellCharset charset = ShellCharset::kUtf8);

// EscapeControls(`line`) and a line end: a line for standard error (the
// program's notes and failures).
std::string ShellLine(std::string_view line,
                      ShellCharset charset = ShellCharset::kUtf8);

}  // namespace ravinelo

#endif  // RAVINELO_PC_SHELL_TEXT_H_

/*
 * Gathers what a terminal can do and picks one picture output from it. DetectTerminal fills the
 * abilities from the environment and ncurses, ApplyTerminalAnswers then adjusts them by the
 * terminal's own replies, and ChoosePictureOutput reads the result without changing it. Detection
 * overwrites the flags it sets, so it has to come before the answers.
 */
#include "hosts/terminal/picture_output.h"

#include <chafa.h>
#include <curses.h>

namespace ravinelo {

void ApplyTerminalAnswers(const TerminalAnswers& answers,
                          TerminalAbilities& abilities) {
  if (answers.kitty) abilities.kitty = true;
  if (answers.sixel) abilities.sixel = abilities.sixel_answered = true;
  if (answers.direct_colour) abilities.direct_colour = true;
  // Comes last so that it overrides both the detected sixel support and the answer taken above.
  if (TooFewSixelRegisters(answers)) {
    abilities.sixel = abilities.sixel_answered = false;
  }
}

PictureOutput ChoosePictureOutput(const TerminalAbilities& a) {
  if (!a.multiplexer) {
    if (a.kitty) return PictureOutput::kKitty;
    if (a.sixel) return PictureOutput::kSixel;
    if (a.iterm2) return PictureOutput::kIterm2;
  } else if (a.sixel_answered) {
    return PictureOutput::kSixel;
  }
  // A terminal whose terminfo entry has no colours at all gets none.
  if (a.curses_colours < 8) return PictureOutput::kMonochrome;
  // COLORS limits the 256 and 16 colour outputs but not direct colour: at COLORS 8, direct_colour
  // still gives true colour, while colours_256 without it falls through to 8 colours.
  if (a.direct_colour || a.curses_colours >= (1 << 24)) {
    return PictureOutput::kTrueColour;
  }
  if (a.colours_256 && a.curses_colours >= 256) {
    return PictureOutput::kColours240;
  }
  if (a.colours_16 && a.curses_colours >= 16) return PictureOutput::kColours16;
  return PictureOutput::kColours8;
}

bool IsPixelOutput(PictureOutput output) {
  return output == PictureOutput::kKitty || output == PictureOutput::kSixel ||
         output == PictureOutput::kIterm2;
}

ChafaTermInfo* DetectTerminal(TerminalAbilities& abilities) {
  gchar** envp = g_get_environ();
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp);
  g_strfreev(envp);
  abilities.kitty = chafa_term_info_have_seq(
      info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  abilities.sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  abilities.iterm2 =
      chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
  abilities.direct_colour =
      chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT);
  abilities.colours_256 =
      chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256);
  abilities.colours_16 =
      chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_16);
  abilities.multiplexer =
      g_getenv("TMUX") != nullptr || g_getenv("STY") != nullptr;
  // COLORS is set by start_color, hence the order the caller must keep; 0 leads to monochrome
  // unless a pixel output is chosen first.
  abilities.curses_colours = has_colors() ? COLORS : 0;
  return info;
}

}  // namespace ravinelo

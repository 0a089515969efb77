// The language of the program's own messages (not of the old program's
// texts, which are Finnish everywhere).
#ifndef RAVINELO_APP_LANGUAGE_H_
#define RAVINELO_APP_LANGUAGE_H_

namespace ravinelo {

// Starts the program's own messages in the user's language, with the
// message catalogues installed beside the program (share/locale), or those
// of the build tree when the program runs from there.
void StartLanguage();

}  // namespace ravinelo

#endif  // RAVINELO_APP_LANGUAGE_H_

// The editor dialogue: start-up order, the main menu, the race name editor and
// the restore and save commands.
#ifndef RAVINELO_APP_EDITOR_H_
#define RAVINELO_APP_EDITOR_H_

#include <string_view>

#include "names/name_table.h"
#include "platform/host.h"
#include "platform/pc/pc.h"
#include "platform/text_console.h"

namespace ravinelo {

// 1 "Junttila", 2 "Vermo", 3 "Monaco".
std::string_view AlternativeName(int alternative_number);

class Editor {
 public:
  explicit Editor(TextConsole& console) : console_(console) {}

  // Title, loading of the three name files, then the menu until a stop.
  void StartUp();
  // The menu loop; leaves only through a stop.
  [[noreturn]] void MainMenu();
  // Goes through the eight horses of `race` (1 to 5) of the current
  // alternative.
  void RaceEditor(int race);
  // Reads one or all name files again.
  void RestoreCommand();
  // Writes one or all name files.
  void SaveCommand();

 private:
  // Asks `question`; true for all three alternatives ("a" or "A").
  bool ScopeQuestion(std::string_view question);

  TextConsole& console_;
  NameTable names_;
  int alternative_number_ = 1;
};

// The whole program on `pc` and `host`; returns the exit status.
int RunRavinelo(Pc& pc, Host& host);

}  // namespace ravinelo

#endif  // RAVINELO_APP_EDITOR_H_

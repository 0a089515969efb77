// The editor dialogue: start-up order, the main menu, the race name editor and
// the restore and save commands.
#ifndef RAVINELO_APP_EDITOR_H_
#define RAVINELO_APP_EDITOR_H_

#include <string>
#include <string_view>
#include <utility>

#include "names/name_table.h"
#include "pc/host.h"
#include "pc/pc.h"
#include "runtime/program_end.h"
#include "runtime/text_console.h"

namespace ravinelo {

class Editor {
 public:
  // `installed_picture_dir`: where the installed title picture is, looked
  // at when the current directory has none; empty for nowhere.
  explicit Editor(TextConsole& console, std::string installed_picture_dir = {})
      : console_(console),
        installed_picture_dir_(std::move(installed_picture_dir)) {}

  // Title, loading of the three name files, then the menu until a stop.
  void StartUp();
  // The menu loop; leaves only through a stop.
  [[noreturn]] void MainMenu();
  // Goes through the eight horses of `race` (1 to 5) of the current
  // alternative.
  void RaceEditor(int race);
  // Reads one or all name files again.
  void RestoreCommand();
  // Writes one or all name files. When that fails, the names not saved
  // are kept (KeepUnsaved) before the stop goes on.
  void SaveCommand();
  // Keeps the names typed and not saved in a folder of their own, once;
  // the line for the shell that says where.
  void KeepUnsaved();
  const std::string& unsaved_note() const { return unsaved_note_; }

 private:
  // Asks `question`; true for all three alternatives ("a" or "A").
  bool ScopeQuestion(std::string_view question);

  TextConsole& console_;
  std::string installed_picture_dir_;
  NameTable names_;
  int alternative_number_ = 1;
  std::string unsaved_note_;
};

// The whole program on `pc` and `host`, in the current directory.
RunOutcome RunRavinelo(Pc& pc, Host& host,
                       std::string_view installed_picture_dir = {});

}  // namespace ravinelo

#endif  // RAVINELO_APP_EDITOR_H_

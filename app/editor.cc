/*
 * Runs the Finnish dialogue that edits the horse names in memory and writes them to the name files
 * on request. RunRavinelo builds the console and the editor and runs StartUp, which shows the
 * title, loads the files and enters the menu. The race editor, the restore and the save share
 * names_ and alternative_number_. The menu loop is left by a Stop exception, which RunUntilStop
 * turns into the outcome.
 */
#include "app/editor.h"

#include <array>
#include <string>

#include "app/unsaved_names.h"
#include "pc/cp437.h"
#include "runtime/field_writer.h"
#include "runtime/program_end.h"
#include "runtime/stops.h"
#include "title/title_sequence.h"

namespace ravinelo {
namespace {

constexpr std::string_view kVersionLine =
    "Ravinelo Version 1.02  (C) The Ravinelo developers, GPL 3+"_cp437;

// Indexed by race - 1: race 1 gives "Ensimmäinen", race 5 "Viides".
constexpr std::array<std::string_view, 5> kRaceOrdinals = {
    "Ensimmäinen"_cp437, "Toinen"_cp437, "Kolmas"_cp437, "Neljäs"_cp437,
    "Viides"_cp437};

}  // namespace

void Editor::StartUp() {
  ShowTitle(console_.pc(), console_.host(), console_, installed_picture_dir_);
  alternative_number_ = 1;
  LoadAllNameFiles(names_);
  MainMenu();
}

void Editor::MainMenu() {
  for (;;) {
    const std::string_view name = AlternativeName(alternative_number_);
    console_.ClearScreen();
    console_.PrintLine(kVersionLine);
    console_.PrintLine("");
    console_.PrintLine("");
    console_.PrintText("1. Vaihtoehto:");
    console_.PrintNumber(static_cast<float>(alternative_number_));
    console_.PrintText("= ");
    console_.PrintLine(name);
    console_.PrintLine("");
    console_.PrintLine("");
    console_.PrintLine("2. Muuta ensimmäinen lähtö."_cp437);
    console_.PrintLine("");
    console_.PrintLine("3. Muuta toinen lähtö."_cp437);
    console_.PrintLine("");
    console_.PrintLine("4. Muuta kolmas lähtö."_cp437);
    console_.PrintLine("");
    console_.PrintLine("5. Muuta neljäs lähtö."_cp437);
    console_.PrintLine("");
    console_.PrintLine("6. Muuta viides lähtö."_cp437);
    console_.PrintLine("");
    console_.PrintLine("");
    console_.PrintLine("7. Palauta oletukset.");
    console_.PrintLine("");
    console_.PrintLine("8. Tallenna muutokset.");
    console_.PrintLine("");
    console_.PrintLine("9. Poistu.");
    console_.PrintLine("");
    const float choice = console_.AskNumber("");
    // Exact comparison: 2.5 or 10 match nothing.
    if (choice == 1) {
      // Steps from 1 to 2 to 3 and back, as 3 % 3 + 1 is 1. Names typed for the alternative just
      // left stay in names_.
      alternative_number_ = alternative_number_ % 3 + 1;
    } else if (choice == 2 || choice == 3 || choice == 4 || choice == 5 ||
               choice == 6) {
      // Choices 2 to 6 become races 1 to 5. The cast loses nothing, since choice has just equalled
      // a whole number.
      RaceEditor(static_cast<int>(choice) - 1);
    } else if (choice == 7) {
      RestoreCommand();
    } else if (choice == 8) {
      SaveCommand();
    } else if (choice == 9) {
      console_.ClearScreen();
      EndProgram();
    }
  }
}

// `race` indexes kRaceOrdinals unchecked, so it must be 1 to 5. The names change in memory only;
// the files wait for choice 8.
void Editor::RaceEditor(int race) {
  const int alternative = alternative_number_;
  console_.ClearScreen();
  console_.PrintLine("");
  console_.PrintLine("");
  for (int horse = 1; horse <= 8; ++horse) {
    const int slot = NameSlot(race, horse);
    if (horse >= 2) console_.PrintLine("");
    std::string label(kRaceOrdinals[race - 1]);
    label += " lähtö, "_cp437;
    // Makes a single digit, which is enough while the horses stop at 8.
    label += static_cast<char>('0' + horse);
    label += ". hevonen. Vanha nimi: ";
    console_.PrintText(label);
    console_.PrintLine(names_.Get(alternative, slot));
    // A reply made only of bytes a name file cannot carry keeps the old
    // name, as the empty reply does.
    const std::string name =
        CarriableText(console_.AskText("Uusi nimi: (ENTER Ohittaa)"));
    // Each name goes in at once, so when a stop comes at horse 5, the answers for the first four
    // are already in names_ for KeepUnsaved.
    if (!name.empty()) names_.Replace(alternative, slot, name);
  }
}

bool Editor::ScopeQuestion(std::string_view question) {
  console_.ClearScreen();
  console_.PrintLine("");
  console_.PrintLine("");
  const std::string reply = console_.AskText(question);
  // Any other reply, the empty one included, means the current alternative only.
  return reply == "a" || reply == "A";
}

// Loading replaces names typed but not saved. With the narrower answer, the other two alternatives
// keep theirs.
void Editor::RestoreCommand() {
  if (ScopeQuestion("Palauta k[A]ikki/[V]ain tämä vaihtoehto"_cp437)) {
    LoadAllNameFiles(names_);
  } else {
    LoadNameFile(names_, alternative_number_);
  }
}

void Editor::SaveCommand() {
  const bool all =
      ScopeQuestion("Tallenna k[A]ikki/[V]ain tämä vaihtoehto"_cp437);
  // The question is asked before the try, so only a stop from the writing is caught here.
  try {
    if (all) {
      SaveAllNameFiles(names_);
    } else {
      SaveNameFile(names_, alternative_number_);
    }
  } catch (const Stop&) {
    // The failure stops the program with its report as before; what was
    // typed is kept first.
    KeepUnsaved();
    // Rethrows the caught exception itself, so its full type and data reach RunUntilStop.
    throw;
  }
}

void Editor::KeepUnsaved() {
  // The note also marks that the names were kept: a second call does nothing, as when a signal
  // ends the run during the report of a failed save.
  if (unsaved_note_.empty()) unsaved_note_ = KeepUnsavedNames(names_);
}

RunOutcome RunRavinelo(Pc& pc, Host& host,
                       std::string_view installed_picture_dir) {
  TextConsole console(pc, host);
  // The editor is built outside RunUntilStop, so its names outlive the stop and can still be kept
  // afterwards.
  Editor editor(console, std::string(installed_picture_dir));
  RunOutcome outcome = RunUntilStop(console, [&editor] { editor.StartUp(); });
  // A hang-up, a termination or a closed window ended the run, wherever it
  // came (the key wait of a report included): what was typed and not saved
  // is kept before the program ends.
  if (outcome.exit_status > 128) editor.KeepUnsaved();
  // Read last, after both places that may set the note, and copied because the editor ends with
  // this function.
  outcome.unsaved_names = editor.unsaved_note();
  return outcome;
}

}  // namespace ravinelo

// The program's own messages in the user's language: Finnish where the
// environment asks for it, English otherwise, in the editor's and the
// picture tools' lines alike. The old program's own texts are not among
// them (the screen tests pin those in every locale).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

// Runs the real programs with a chosen environment and looks for Finnish or English wording in
// what they write. Two tests walk a table of cases through RunCommand behind "env -i", so a case
// sees only the variables it lists; the third needs a terminal and starts the program in tmux
// instead. Each case builds its own command line, folder or session, so none depends on the one
// before. The checks on a case are EXPECTs carrying its label, so one failure does not hide the
// cases after it.
struct LanguageCase {
  const char* label;
  std::vector<std::string> environment;  // the whole environment
  const char* program;                   // "ravinelo" or a picture tool
  std::vector<std::string> arguments;
  int status;
  const char* expected;  // a part of what it writes
};

// The picture tools are looked for in "tools/" beside the editor: with the editor at /b/ravinelo,
// "ravinelo-picture" becomes /b/tools/ravinelo-picture. Without a slash in the path, npos + 1
// wraps to 0 and the result is relative, "tools/ravinelo-picture".
std::string ProgramPath(const std::string& program) {
  const std::string editor = RavineloBinary();
  if (program == "ravinelo") return editor;
  return editor.substr(0, editor.rfind('/') + 1) + "tools/" + program;
}

TEST(LanguageE2eTest, OwnMessagesSpeakTheLanguageOfTheEnvironment) {
  // LANGUAGE=fi is not enough by itself: the same value beside LANG=C is expected to give English,
  // so the locale has to be another one than C.
  const std::vector<std::string> finnish = {"LANG=C.UTF-8", "LANGUAGE=fi"};
  const LanguageCase cases[] = {
      {"help in Finnish",
       finnish,
       "ravinelo",
       {"--help"},
       0,
       "Käyttö: ravinelo [--window] [--picture=TAPA]"},
      {"picture modes in Finnish",
       finnish,
       "ravinelo",
       {"--help"},
       0,
       "lohkomerkit 256 värillä"},
      {"help in the C locale",
       {"LANG=C", "LANGUAGE=fi"},
       "ravinelo",
       {"--help"},
       0,
       "Usage: ravinelo [--window] [--picture=MODE]"},
      {"help without any locale",
       {},
       "ravinelo",
       {"--help"},
       0,
       "Usage: ravinelo"},
      {"version in Finnish",
       finnish,
       "ravinelo",
       {"--version"},
       0,
       "ravinelo 1.02\nCopyright (C) 2026 Ravinelon kehittäjät\n"},
      {"usage error in Finnish",
       finnish,
       "ravinelo",
       {"--bogus"},
       2,
       "ravinelo: tunnistamaton valitsin '--bogus'\n"
       "Lisätietoja saa komennolla 'ravinelo --help'.\n"},
      {"usage error in English",
       {"LANG=C.UTF-8"},
       "ravinelo",
       {"--export", "--import=x"},
       2,
       "ravinelo: --export or --import, not both\n"},
      {"a value in the Finnish line",
       finnish,
       "ravinelo",
       {"--picture=huge"},
       2,
       "tuntematon kuvatapa 'huge' (auto, kitty,"},
      {"LANGUAGE with no catalogue falls back",
       {"LANG=C.UTF-8", "LANGUAGE=xx:fi"},
       "ravinelo",
       {"--bogus"},
       2,
       "tunnistamaton valitsin"},
      {"picture tool in Finnish",
       finnish,
       "ravinelo-picture",
       {"to-png"},
       2,
       "ravinelo-picture: to-png ottaa 3 tiedostoa, ei 0\n"},
      {"picture tool's help in Finnish",
       finnish,
       "ravinelo-draw-title",
       {"--help"},
       0,
       "käyttö: ravinelo-draw-title KUVA.png"},
  };
  for (const LanguageCase& c : cases) {
    // The order matters to env: its option first, then the NAME=value words, and the first word
    // without "=" is the program to run.
    std::vector<std::string> argv = {"env", "-i"};
    argv.insert(argv.end(), c.environment.begin(), c.environment.end());
    argv.push_back(ProgramPath(c.program));
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandResult result = RunCommand(argv);
    EXPECT_EQ(result.status, c.status) << c.label;
    // Only a part is compared, so one line of a long help text is enough for a case.
    EXPECT_NE(result.output.find(c.expected), std::string::npos)
        << c.label << ":\n"
        << result.output;
  }
}

// An import's faults, its summary and a dry run's lines, each in the
// language of the environment; in the C locale in English.
TEST(LanguageE2eTest, ImportSpeaksTheLanguageOfTheEnvironment) {
  struct ImportCase {
    const char* label;
    std::vector<std::string> environment;
    const char* table;
    std::vector<std::string> arguments;
    int status;
    const char* expected;  // all that it writes
  };
  const char* const faulty =
      "alternative,race,horse,name\n"
      "1,1,9,Uusi\n"
      "1,2,1,Kaksi \xE2\x82\xAC\n"
      "4,1,1,Muu\n"
      "2,1,1,Yksi,liikaa\n";
  // Alternative 2 is the file HORSES2.DAT, and a single changed name gives the singular "1 nimi"
  // in the summary.
  const char* const one_change = "alternative,race,horse,name\n2,1,1,Uusi\n";
  const std::vector<std::string> finnish = {"LANG=C.UTF-8", "LANGUAGE=fi"};
  // The literals are split before "8)" and "3)" because a hex escape takes every hex digit that
  // follows: "\x938" would be read as one character.
  const ImportCase cases[] = {
      {"faults in Finnish",
       finnish,
       faulty,
       {},
       1,
       "names.csv:2: tuntematon hevonen '9' (1\xE2\x80\x93"
       "8)\n"
       "names.csv:3: merkki\xC3\xA4 U+20AC ei ole koodisivulla 437\n"
       "names.csv:4: tuntematon vaihtoehto '4' (1\xE2\x80\x93"
       "3)\n"
       "names.csv:5: 5 kentt\xC3\xA4\xC3\xA4, kun otsikkorivill\xC3\xA4 on "
       "4\n"},
      {"faults in the C locale",
       {"LANG=C", "LANGUAGE=fi"},
       faulty,
       {},
       1,
       "names.csv:2: unknown horse '9' (1 to 8)\n"
       "names.csv:3: character U+20AC is not in code page 437\n"
       "names.csv:4: unknown alternative '4' (1 to 3)\n"
       "names.csv:5: 5 fields where the header has 4\n"},
      {"dry run in Finnish",
       finnish,
       one_change,
       {"--dry-run"},
       0,
       "HORSES2.DAT Vermo, l\xC3\xA4ht\xC3\xB6 1, hevonen 1: "},
      {"summary in Finnish",
       finnish,
       one_change,
       {},
       0,
       "HORSES2.DAT: 1 nimi muuttui\n"},
  };
  for (const ImportCase& c : cases) {
    // A new folder for each case, since an import without --dry-run rewrites HORSES2.DAT. The
    // relative names below, and the import given no DIR, rely on this folder being the current
    // one.
    ScratchDir dir;
    for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"}) {
      std::filesystem::copy_file(DataFile(name), name);
    }
    // The unnamed stream is destroyed at the end of the statement, so the table is flushed and
    // closed before the program reads it.
    std::ofstream("names.csv", std::ios::binary) << c.table;
    std::vector<std::string> argv = {"env", "-i"};
    argv.insert(argv.end(), c.environment.begin(), c.environment.end());
    argv.push_back(RavineloBinary());
    argv.push_back("--import=names.csv");
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandResult result = RunCommand(argv);
    EXPECT_EQ(result.status, c.status) << c.label;
    // Without further arguments the whole output must match, which also rules out extra lines. The
    // dry run's expected text stops before the old and new names, so only the start is compared:
    // rfind from position 0 can match nowhere else.
    if (c.arguments.empty()) {
      EXPECT_EQ(result.output, c.expected) << c.label;
    } else {
      EXPECT_EQ(result.output.rfind(c.expected, 0), 0u) << c.label << ":\n"
                                                        << result.output;
    }
  }
}

// The notice of a terminal too small for the text screen, in the
// language of the environment.
TEST(LanguageE2eTest, SizeNoticeSpeaksTheLanguageOfTheEnvironment) {
  struct NoticeCase {
    const char* label;
    std::map<std::string, std::string> environment;
    const char* expected;
  };
  // LC_ALL outranks LANG, so both are set to the same locale.
  const NoticeCase cases[] = {
      {"Finnish",
       {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "fi"}},
       "Tee p\xC3\xA4\xC3\xA4tteest\xC3\xA4 80 x 25 (nyt 70 x 20)"},
      {"English in the C locale",
       {{"LANG", "C"}, {"LC_ALL", "C"}, {"LANGUAGE", "fi"}},
       "Please make the terminal 80 x 25 (now 70 x 20)"},
  };
  for (const NoticeCase& c : cases) {
    TmuxSession tmux;
    TmuxSession::Options options;
    // Both sizes are below 80 x 25, and the expected notices quote them as "70 x 20", so they must
    // change together. The 46 characters of the English notice still fit in one row of 70.
    options.width = 70;
    options.height = 20;
    options.environment = c.environment;
    tmux.Start(options);
    EXPECT_TRUE(tmux.WaitForText(c.expected)) << c.label << ":\n"
                                              << tmux.Capture();
  }
}

}  // namespace
}  // namespace ravinelo::testing

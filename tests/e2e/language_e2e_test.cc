// The program's own messages in the user's language: Finnish where the
// environment asks for it, English otherwise, in the editor's and the
// picture tools' lines alike. The old program's own texts are not among
// them (the screen tests pin those in every locale).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

struct LanguageCase {
  const char* label;
  std::vector<std::string> environment;  // the whole environment
  const char* program;                   // "ravinelo" or a picture tool
  std::vector<std::string> arguments;
  int status;
  const char* expected;  // a part of what it writes
};

std::string ProgramPath(const std::string& program) {
  const std::string editor = RavineloBinary();
  if (program == "ravinelo") return editor;
  return editor.substr(0, editor.rfind('/') + 1) + "tools/" + program;
}

TEST(LanguageE2eTest, OwnMessagesSpeakTheLanguageOfTheEnvironment) {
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
    std::vector<std::string> argv = {"env", "-i"};
    argv.insert(argv.end(), c.environment.begin(), c.environment.end());
    argv.push_back(ProgramPath(c.program));
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandResult result = RunCommand(argv);
    EXPECT_EQ(result.status, c.status) << c.label;
    EXPECT_NE(result.output.find(c.expected), std::string::npos)
        << c.label << ":\n"
        << result.output;
  }
}

}  // namespace
}  // namespace ravinelo::testing

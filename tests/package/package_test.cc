// What a user installs: the tree that `cmake --install` makes in a
// temporary prefix, and the Debian package unpacked into a root of its own,
// both from a Release build configured with no options. Each runs in a
// folder that holds only the name files, so the title picture must come from
// its own share/ravinelo/.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/session_steps.h"
#include "tests/support/tmux_session.h"

namespace ravinelo::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr milliseconds kDeadline{8000};

fs::path PackageDir() { return RAVINELO_PACKAGE_DIR; }

struct Tree {
  std::string name;
  fs::path root;  // holds bin/ and share/
  // The prefix the build was configured for, which the manual pages name.
  fs::path configured_prefix;
};

void PrintTo(const Tree& tree, std::ostream* out) { *out << tree.name; }

std::string Shell(const std::string& command) {
  return RunCommand({"sh", "-c", command}).output;
}

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

class InstalledTreeTest : public ::testing::TestWithParam<Tree> {
 protected:
  fs::path Program() const { return GetParam().root / "bin" / "ravinelo"; }
  fs::path Share() const { return GetParam().root / "share"; }
};

TEST_P(InstalledTreeTest, EditsAndSavesInAFolderWithOnlyNameFiles) {
  TmuxSession tmux;
  for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"}) {
    tmux.CopyDataFile(name);
  }
  TmuxSession::Options options;
  options.program = Quote(Program());
  tmux.Start(options);

  // The title picture from share/ravinelo: most of the screen drawn.
  const auto drawn = [&tmux] {
    int cells = 0;
    for (const std::string& row : tmux.CaptureRows()) {
      for (char c : row) cells += c != ' ';
    }
    return cells;
  };
  ASSERT_TRUE(tmux.WaitForChange(std::vector<std::string>(25), kDeadline));
  const auto end = TmuxSession::Clock::now() + kDeadline;
  while (drawn() < 1000 && TmuxSession::Clock::now() < end) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  ASSERT_GE(drawn(), 1000) << tmux.Capture();
  // Race 1, horse 1 of Junttila renamed, saved for this alternative only.
  ASSERT_TRUE(RenameFirstHorseAndSave(tmux, "Uusi Nimi", kDeadline));

  const std::string sample = Shell("cat " + Quote(DataFile("HORSES1.DAT")));
  EXPECT_EQ(tmux.ReadFile("HORSES1.DAT"),
            "\"Uusi Nimi\"" + sample.substr(sample.find(',')));
  EXPECT_EQ(tmux.ReadFile("HORSES2.DAT"),
            Shell("cat " + Quote(DataFile("HORSES2.DAT"))));
}

TEST_P(InstalledTreeTest, ManualPagesFormatWithoutWarnings) {
  // In English and in Finnish.
  for (const char* folder : {"man1", "fi/man1"}) {
    for (const char* page :
         {"ravinelo.1", "ravinelo-picture.1", "ravinelo-draw-title.1"}) {
      // Compressed in the Debian package.
      fs::path path = Share() / "man" / folder / page;
      if (!fs::exists(path)) path += ".gz";
      ASSERT_TRUE(fs::exists(path)) << folder << "/" << page;
      const CommandResult result =
          RunCommand({"sh", "-c",
                      "LANG=C.UTF-8 MANWIDTH=80 man --warnings -l " +
                          Quote(path) + " 2>&1 >/dev/null"});
      EXPECT_EQ(result.status, 0) << folder << "/" << page;
      EXPECT_EQ(result.output, "") << folder << "/" << page;
    }
    // The pages name the folders of the prefix the build was made for.
    const CommandResult text =
        RunCommand({"sh", "-c",
                    "LANG=C.UTF-8 MANWIDTH=200 man -l " +
                        Quote(Share() / "man" / folder) + "/ravinelo.1* 2>&1"});
    EXPECT_NE(text.output.find(
                  (GetParam().configured_prefix / "share/ravinelo/").string()),
              std::string::npos)
        << folder << "\n"
        << text.output;
  }
}

// man finds the page in the reader's language, the link's too, and the
// English one otherwise.
TEST_P(InstalledTreeTest, ManualPagesInTheReadersLanguage) {
  struct Case {
    const char* language;
    const char* page;
    const char* heading;
  };
  for (const Case& c :
       {Case{"fi", "ravinelo", "NIMI"},
        Case{"fi", "ravinelo-draw-title", "NIMI"}, Case{"", "ravinelo", "NAME"},
        Case{"", "ravinelo-draw-title", "NAME"}}) {
    const CommandResult text =
        RunCommand({"env", "-i", "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                    std::string("LANGUAGE=") + c.language,
                    "MANPATH=" + (Share() / "man").string(), "MANPAGER=cat",
                    "man", c.page});
    EXPECT_EQ(text.status, 0) << c.page;
    const std::string heading = std::string("\n") + c.heading + "\n";
    EXPECT_NE(text.output.find(heading), std::string::npos)
        << c.language << " " << c.page << "\n"
        << text.output;
  }
}

TEST_P(InstalledTreeTest, VersionAndHelpWithoutATerminal) {
  const CommandResult version = RunCommand({Program().string(), "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.substr(0, version.output.find('\n') + 1),
            "ravinelo 1.02\n");
  const CommandResult help = RunCommand({Program().string(), "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: ravinelo ", 0), 0u) << help.output;
}

// The program and the terminal module it loads to run in a terminal: none
// of SDL's, X11's or the sound system's libraries, which only the window
// module needs; the program itself loads neither host's libraries.
TEST_P(InstalledTreeTest, TerminalProgramLoadsNoWindowLibrary) {
  const std::string program = Shell("ldd " + Quote(Program()));
  const std::string terminal =
      Shell("ldd $(find " + Quote(GetParam().root / "lib") +
            " -path '*/ravinelo/ravinelo-terminal.so')");
  const std::string window =
      Shell("ldd $(find " + Quote(GetParam().root / "lib") +
            " -path '*/ravinelo/ravinelo-window.so')");
  ASSERT_NE(terminal.find("libncursesw"), std::string::npos) << terminal;
  ASSERT_NE(window.find("libSDL2"), std::string::npos) << window;
  for (const char* library :
       {"libSDL2", "libX11", "libasound", "libpulse", "libncursesw"}) {
    EXPECT_EQ(program.find(library), std::string::npos) << library << " in\n"
                                                        << program;
    if (std::string_view(library) == "libncursesw") continue;
    EXPECT_EQ(terminal.find(library), std::string::npos) << library << " in\n"
                                                         << terminal;
  }
}

TEST_P(InstalledTreeTest, UserFolderIsMadeWithTheInstalledSamples) {
  const fs::path data_home =
      fs::temp_directory_path() / ("ravinelo-data-" + GetParam().name);
  fs::remove_all(data_home);
  // Without a display the window cannot open, but the folder is made first.
  const CommandResult run =
      RunCommand({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                  "XDG_DATA_HOME=" + data_home.string(), Program().string(),
                  "--window", "--user-folder"});
  EXPECT_EQ(run.status, 1) << run.output;
  for (const char* name : {"HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT"}) {
    EXPECT_EQ(Shell("cat " + Quote(data_home / "ravinelo" / name)),
              Shell("cat " + Quote(DataFile(name))))
        << name;
  }
  fs::remove_all(data_home);
}

TEST_P(InstalledTreeTest, HoldsTheWholeLayout) {
  const fs::path& root = GetParam().root;
  for (const char* file :
       {"bin/ravinelo", "bin/ravinelo-picture", "bin/ravinelo-draw-title",
        "share/ravinelo/ravinelo.pal", "share/ravinelo/ravinelo.kuv",
        "share/doc/ravinelo/examples/HORSES1.DAT",
        "share/doc/ravinelo/examples/HORSES2.DAT",
        "share/doc/ravinelo/examples/HORSES3.DAT",
        "share/applications/ravinelo.desktop",
        "share/applications/ravinelo-window.desktop",
        "share/icons/hicolor/48x48/apps/ravinelo.png",
        "share/icons/hicolor/128x128/apps/ravinelo.png",
        "share/icons/hicolor/256x256/apps/ravinelo.png",
        "share/icons/hicolor/scalable/apps/ravinelo.svg",
        "share/metainfo/io.github.ravinelo.ravinelo.metainfo.xml"}) {
    EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
  }
  // The host modules, in lib/ or lib/<architecture>/ as the prefix has it.
  for (const char* module : {"ravinelo-terminal.so", "ravinelo-window.so"}) {
    EXPECT_NE(Shell("find " + Quote(root / "lib") + " -path '*/ravinelo/" +
                    module + "'"),
              "")
        << module;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Trees, InstalledTreeTest,
    ::testing::Values(Tree{"Installed", PackageDir() / "prefix", "/usr/local"},
                      Tree{"UnpackedDeb", PackageDir() / "debroot" / "usr",
                           "/usr"}),
    [](const auto& info) { return info.param.name; });

TEST(DebianPackageTest, DeclaresItsRunTimeDependencies) {
  const std::string deb =
      Shell("ls " + Quote(PackageDir() / "deb") + "/ravinelo_*_amd64.deb");
  ASSERT_FALSE(deb.empty());
  const std::string path = deb.substr(0, deb.find('\n'));
  const std::string depends = Shell("dpkg-deb -f '" + path + "' Depends");
  for (const char* library :
       {"libncursesw6", "libtinfo6", "libchafa0", "libglib2.0-0", "libpng16-16",
        "libimagequant0", "libsdl2-2.0-0", "libstdc++6"}) {
    EXPECT_NE(depends.find(library), std::string::npos)
        << library << " in " << depends;
  }
  // The terminfo entries of newer terminals, and what SDL loads for the
  // window on Wayland.
  EXPECT_EQ(Shell("dpkg-deb -f '" + path + "' Recommends"),
            "ncurses-term, libegl1, libgl1, libgl1-mesa-dri, libegl-mesa0, "
            "libdecor-0-plugin-1-cairo\n");
  // The programs are stripped; their symbols are in the -dbgsym package.
  EXPECT_EQ(Shell("dpkg-deb -c '" + path + "' | grep -c usr/lib/debug"), "0\n");
  EXPECT_NE(Shell("ls " + Quote(PackageDir() / "deb") +
                  "/ravinelo-dbgsym_*_amd64.deb"),
            "");
}

}  // namespace
}  // namespace ravinelo::testing

// Imports and editors saving the same name file, each a process of its own:
// no edit is lost, whatever the order. Each edit ends up in the file, or,
// where two renamed the same horse, in a kept version that the shell names.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "app/name_exchange.h"
#include "names/name_table.h"
#include "runtime/field_reader.h"
#include "runtime/file_versions.h"
#include "support/name_records.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::FatalErrorOf;
using testing::NumberedNames;
using testing::OneLineRecord;
using testing::ScratchDir;
using testing::WriteBytes;

constexpr std::string_view kKeptIn = "its version is kept in ";

void WriteNameFiles() {
  for (int alternative = 1; alternative <= kAlternatives; ++alternative) {
    WriteBytes(NameFile(alternative), OneLineRecord(NumberedNames("Alku")));
  }
}

// The 40 names of the name file `path`.
std::vector<std::string> NamesIn(const std::string& path) {
  std::vector<std::string> names(kNamesPerAlternative);
  FieldReader reader(path);
  while (!reader.AtEnd()) reader.ReadFieldsInto(names);
  return names;
}

// A table that renames horse `slot` % 8 + 1 of race `slot` / 8 + 1 of
// alternative 1.
std::string TableRenaming(int slot, const std::string& name) {
  return "alternative,race,horse,name\n1," + std::to_string(slot / 8 + 1) +
         "," + std::to_string(slot % 8 + 1) + "," + name + "\n";
}

// Another program on the folder, as a child process: `prepare` runs at
// once, `act` once it is told to go; what `act` returns (the lines for the
// shell) comes back with its exit status.
class Actor {
 public:
  template <typename Prepare, typename Act>
  Actor(Prepare prepare, Act act) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      ForgetFileVersions();
      prepare();
      char byte = 'r';
      if (::write(up[1], &byte, 1) != 1) ::_exit(201);
      if (::read(down[0], &byte, 1) != 1) ::_exit(202);
      int status = 0;
      const std::string said = act(status);
      const bool told = ::write(up[1], said.data(), said.size()) ==
                        static_cast<ssize_t>(said.size());
      ::_exit(told ? status : 203);
    }
    ::close(up[1]);
    ::close(down[0]);
    from_ = up[0];
    to_ = down[1];
    char byte;
    ready_ = pid_ > 0 && ::read(from_, &byte, 1) == 1;
  }
  ~Actor() {
    ::close(from_);
    ::close(to_);
    if (pid_ > 0 && !finished_) ::waitpid(pid_, nullptr, 0);
  }
  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;

  bool ready() const { return ready_; }
  void Go() {
    if (::write(to_, "g", 1) != 1) ADD_FAILURE() << "actor gone";
  }
  // Waits for the end; the exit status, or -1.
  int Finish(std::string* said) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(from_, buffer, sizeof buffer)) > 0) {
      said->append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    finished_ = true;
    if (::waitpid(pid_, &status, 0) != pid_ || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

 private:
  pid_t pid_ = -1;
  int from_ = -1, to_ = -1;
  bool ready_ = false;
  bool finished_ = false;
};

// An import of `table`: it reads the files when it goes.
std::unique_ptr<Actor> Import(const std::string& table) {
  return std::make_unique<Actor>([] {},
                                 [table](int& status) {
                                   const ExchangeOutcome outcome =
                                       ImportNames(table, "new.csv", false);
                                   status = outcome.exit_status;
                                   return outcome.err;
                                 });
}

// An editor that reads HORSES1.DAT at once, and renames `renamed` and saves
// when it goes.
std::unique_ptr<Actor> Editor(
    std::vector<std::pair<int, std::string>> renamed) {
  auto table = std::make_shared<NameTable>();
  return std::make_unique<Actor>(
      [table] { LoadNameFile(*table, 1); },
      [table, renamed](int& status) {
        for (const auto& [slot, name] : renamed) {
          table->Replace(1, slot, name);
        }
        status = FatalErrorOf([&] { SaveNameFile(*table, 1); });
        std::string said;
        for (const std::string& note : KeptVersionNotes()) {
          said += note + "\n";
        }
        return said;
      });
}

// The kept versions that lines for the shell name.
std::vector<std::string> KeptVersionsNamed(const std::string& said) {
  std::vector<std::string> kept;
  std::size_t at = 0;
  while ((at = said.find(kKeptIn, at)) != std::string::npos) {
    at += kKeptIn.size();
    kept.push_back(said.substr(at, said.find('\n', at) - at));
  }
  return kept;
}

TEST(ConcurrentSavesTest, TwentyImportsOfDifferentHorsesKeepEveryEdit) {
  constexpr int kImports = 20;
  constexpr int kRuns = 10;
  int kept_edits = 0;
  for (int run = 0; run < kRuns; ++run) {
    ScratchDir dir;
    WriteNameFiles();
    std::vector<std::unique_ptr<Actor>> imports;
    for (int k = 0; k < kImports; ++k) {
      imports.push_back(
          Import(TableRenaming(k, "Tuonti " + std::to_string(k))));
      ASSERT_TRUE(imports.back()->ready());
    }
    for (auto& import : imports) import->Go();
    for (auto& import : imports) {
      std::string said;
      EXPECT_EQ(import->Finish(&said), 0) << said;
      EXPECT_EQ(said, "HORSES1.DAT: 1 name changed\n");
    }
    const std::vector<std::string> names = NamesIn("HORSES1.DAT");
    for (int k = 0; k < kImports; ++k) {
      kept_edits += names[k] == "Tuonti " + std::to_string(k);
    }
    EXPECT_EQ(dir.Entries().size(), 3u);
  }
  EXPECT_EQ(kept_edits, kImports * kRuns);
}

TEST(ConcurrentSavesTest, ImportAndTwoEditorsInEveryOrderLoseNoEdit) {
  const std::vector<std::pair<int, std::string>> a_renames = {{0, "Eka A"},
                                                              {3, "Neljäs A"}};
  const std::vector<std::pair<int, std::string>> b_renames = {{0, "Eka B"}};
  std::string order = "ABI";
  do {
    SCOPED_TRACE("saved in the order " + order);
    ScratchDir dir;
    WriteNameFiles();
    // Both editors have read the file before anyone saves.
    std::unique_ptr<Actor> a = Editor(a_renames);
    std::unique_ptr<Actor> b = Editor(b_renames);
    std::unique_ptr<Actor> import = Import(TableRenaming(2, "Tuonti"));
    ASSERT_TRUE(a->ready() && b->ready() && import->ready());
    std::string said;
    for (char who : order) {
      Actor& actor = who == 'A' ? *a : who == 'B' ? *b : *import;
      actor.Go();
      EXPECT_EQ(actor.Finish(&said), 0) << who << ": " << said;
    }
    const std::vector<std::string> names = NamesIn("HORSES1.DAT");
    EXPECT_EQ(names[2], "Tuonti");
    EXPECT_EQ(names[3], "Neljäs A");
    const char last_editor = order.find('A') > order.find('B') ? 'A' : 'B';
    EXPECT_EQ(names[0], std::string("Eka ") + last_editor);
    // The other editor's name of horse 1 is in the one kept version, which
    // the shell names.
    const std::vector<std::string> kept = KeptVersionsNamed(said);
    ASSERT_EQ(kept.size(), 1u) << said;
    EXPECT_EQ(NamesIn(kept[0])[0],
              std::string("Eka ") + (last_editor == 'A' ? 'B' : 'A'));
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
}  // namespace ravinelo

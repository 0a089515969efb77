// The 120 horse names of the three alternatives and the name files that keep
// them: one record of 40 fields per file, HORSES1.DAT to HORSES3.DAT in the
// current directory.
#ifndef RAVINELO_NAMES_NAME_TABLE_H_
#define RAVINELO_NAMES_NAME_TABLE_H_

#include <array>
#include <string>
#include <string_view>

namespace ravinelo {

inline constexpr int kAlternatives = 3;
inline constexpr int kRaces = 5;
inline constexpr int kHorsesPerRace = 8;
inline constexpr int kNamesPerAlternative = kRaces * kHorsesPerRace;

// The position of a name within its alternative, 0 to 39, for race 1 to 5
// and horse 1 to 8. Also the position of its field within a record.
constexpr int NameSlot(int race, int horse) {
  return (race - 1) * kHorsesPerRace + (horse - 1);
}
// The race (1 to 5) and the horse (1 to 8) of slot 0 to 39: NameSlot undone.
constexpr int RaceOfSlot(int slot) { return slot / kHorsesPerRace + 1; }
constexpr int HorseOfSlot(int slot) { return slot % kHorsesPerRace + 1; }

// 1 "Junttila", 2 "Vermo", 3 "Monaco".
std::string_view AlternativeName(int alternative);

// The 40 names of one alternative, in slot order.
using AlternativeNames = std::array<std::string, kNamesPerAlternative>;

class NameTable {
 public:
  // All names are empty until the first load.
  NameTable() = default;

  // alternative 1 to 3, slot 0 to 39.
  const std::string& Get(int alternative, int slot) const {
    return names_.at(alternative - 1).at(slot);
  }
  void Replace(int alternative, int slot, std::string text) {
    names_.at(alternative - 1).at(slot) = std::move(text);
  }
  // Whether any name of the alternative differs from what its file held
  // when the program last read or wrote it.
  bool HasUnsavedNames(int alternative) const {
    return names_.at(alternative - 1) != on_disk_.at(alternative - 1);
  }

 private:
  friend void LoadNameFile(NameTable& table, int alternative);
  friend void SaveNameFile(NameTable& table, int alternative);
  friend void WriteNamesTo(const NameTable& table, int alternative,
                           const std::string& path);

  std::array<AlternativeNames, kAlternatives> names_;
  // The names each file held when last read or written: what a save
  // compares with to tell the horses renamed here since.
  std::array<AlternativeNames, kAlternatives> on_disk_;
};

// What a save writes where another program has saved the file since it was
// read: `theirs` (what the file holds now) with the names changed here
// (those of `ours` that differ from `base`, what the file held when read)
// put in. Where both changed a horse to different names, this program's
// name is written and `conflict` is set: the other version is then kept.
struct MergedNames {
  AlternativeNames names;
  bool conflict = false;
};
MergedNames MergeNames(const AlternativeNames& base,
                       const AlternativeNames& ours,
                       const AlternativeNames& theirs);

// "HORSES1.DAT", "HORSES2.DAT", "HORSES3.DAT" for alternatives 1 to 3.
std::string NameFile(int alternative);

// Reads the alternative's name file record by record into its 40 slots; the
// last record wins, and an empty file changes nothing. Each name is stored
// as soon as it is read, so a failing load leaves the earlier slots filled.
void LoadNameFile(NameTable& table, int alternative);
// LoadNameFile for alternatives 1, 2 and 3, in this order.
void LoadAllNameFiles(NameTable& table);

// Replaces the alternative's name file by one line of its 40 names. When
// another program has saved the file since it was read, what it holds now is
// read under the save's lock and merged (MergeNames); on a conflict, or when
// it does not read as a name file, that version is first kept beside it.
// The table then holds the names written. A failed save leaves the old file
// as it was, and the table unchanged.
void SaveNameFile(NameTable& table, int alternative);
// SaveNameFile for alternatives 1, 2 and 3, in this order.
void SaveAllNameFiles(NameTable& table);

// Writes the alternative's names into the file `path` exactly as a save
// writes them, without comparing with anything; the table stays as it is.
void WriteNamesTo(const NameTable& table, int alternative,
                  const std::string& path);

}  // namespace ravinelo

#endif  // RAVINELO_NAMES_NAME_TABLE_H_

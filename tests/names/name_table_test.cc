/*
 * Checks the name table and the three name files behind it, mostly by comparing whole files and
 * whole alternatives. The helpers put the same stem-plus-slot text into a table and into a plain
 * list, so either side of a load or save can be compared in one step. A load or save that has to
 * stop is run through FatalErrorOf, which hands back the error, and the test then looks at what
 * the table or the folder holds afterwards. Files go by bare names, so a file test makes its
 * ScratchDir before it touches one.
 */
#include "names/name_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp437.h"
#include "runtime/stops.h"
#include "support/file_size_limit.h"
#include "support/name_records.h"
#include "support/scratch_dir.h"

namespace ravinelo {
namespace {

using testing::FatalErrorOf;
using testing::FatalErrorWithFileSizeLimit;
using testing::ModeBits;
using testing::OneLineRecord;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Reads one alternative back in slot order, so that a single EXPECT_EQ covers all its slots and a
// failure shows the neighbours too.
std::vector<std::string> Names(const NameTable& table, int alternative) {
  std::vector<std::string> names;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    names.push_back(table.Get(alternative, slot));
  }
  return names;
}

// Writes the same texts that Numbered returns for this stem: "Eka " gives "Eka 0" to "Eka 39". The
// two must stay in step, since tests fill with one and compare with the other.
void Fill(NameTable& table, int alternative, const std::string& stem) {
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    table.Replace(alternative, slot, stem + std::to_string(slot));
  }
}

std::vector<std::string> Numbered(const std::string& stem) {
  std::vector<std::string> names;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    names.push_back(stem + std::to_string(slot));
  }
  return names;
}

TEST(NameSlotTest, RacesInOrderEightHorsesEach) {
  // Race by race, horse by horse, the slots run through 0 to 39 once each:
  // the order of the fields in a record. Each slot gives its race and horse
  // back.
  int next = 0;
  for (int race = 1; race <= kRaces; ++race) {
    for (int horse = 1; horse <= kHorsesPerRace; ++horse) {
      // With eight horses to a race, race 3 horse 4 is slot 2 * 8 + 3 = 19. Races and horses count
      // from 1, slots from 0.
      EXPECT_EQ(NameSlot(race, horse), next)
          << "race " << race << " horse " << horse;
      EXPECT_EQ(RaceOfSlot(next), race) << "slot " << next;
      EXPECT_EQ(HorseOfSlot(next), horse) << "slot " << next;
      ++next;
    }
  }
}

TEST(NameTableTest, StartsEmptyAndReplacesOneName) {
  NameTable table;
  for (int alternative = 1; alternative <= kAlternatives; ++alternative) {
    EXPECT_EQ(Names(table, alternative),
              std::vector<std::string>(kNamesPerAlternative));
  }
  // Slot 19 is race 3, horse 4. It lies inside the alternative, so a name put one slot off or in
  // another alternative shows up in the loop below, which looks at every slot of all of them.
  table.Replace(2, 19, "Tuulen Poika");
  for (int alternative = 1; alternative <= kAlternatives; ++alternative) {
    for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
      EXPECT_EQ(table.Get(alternative, slot),
                alternative == 2 && slot == 19 ? "Tuulen Poika" : "")
          << "alternative " << alternative << " slot " << slot;
    }
  }
}

TEST(NameFileTest, SaveThenLoadGivesTheNamesBack) {
  ScratchDir dir;
  // Names that would change if a field were trimmed or split: empty ones first and last, spaces at
  // either end, commas, nothing but spaces, and the byte 0x84, which has to come through as it is.
  // The others are plain numbered names.
  std::vector<std::string> names = Numbered("Hevonen ");
  names[0] = "";
  names[1] = " Etu-tyhj\x84";
  names[2] = "Per\x84tyhj\x84 ";
  names[3] = "Pilkku, Pisteet";
  names[4] = ",";
  names[5] = "  ";
  names[6] = std::string(40, 'M');
  names[39] = "";
  NameTable table;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    table.Replace(1, slot, names[slot]);
  }
  SaveNameFile(table, 1);

  std::size_t lengths = 0;
  for (const std::string& name : names) lengths += name.size();
  const std::string bytes = ReadBytes("HORSES1.DAT");
  // 121 bytes is the frame around 40 names: 80 quotes, 39 commas and the CR and LF at the end. The
  // names add just their own lengths, so nothing in them is escaped or padded.
  EXPECT_EQ(bytes.size(), 121 + lengths);
  EXPECT_EQ(bytes, OneLineRecord(names));

  NameTable loaded;
  LoadNameFile(loaded, 1);
  EXPECT_EQ(Names(loaded, 1), names);
  // Loading alternative 1 leaves the names of another alternative alone.
  EXPECT_EQ(Names(loaded, 2), std::vector<std::string>(kNamesPerAlternative));
}

TEST(NameFileTest, EmptyTableIsWrittenAs121Bytes) {
  ScratchDir dir;
  NameTable empty;
  SaveNameFile(empty, 3);
  // An empty name is still written as a pair of quotes, so the record keeps its 40 fields and can
  // be loaded again.
  EXPECT_EQ(ReadBytes("HORSES3.DAT"),
            OneLineRecord(std::vector<std::string>(kNamesPerAlternative)));
  EXPECT_EQ(ReadBytes("HORSES3.DAT").size(), 121u);
}

TEST(NameFileTest, LoadForms) {
  const std::vector<std::string> first = Numbered("Eka ");
  const std::vector<std::string> second = Numbered("Toka ");
  // Here a line end parts two fields, as a comma does in the one-line form.
  std::string one_per_line;
  for (const std::string& name : first) one_per_line += name + "\r\n";
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> names;
  };
  // The load goes on record after record until the data ends, so a later record overwrites slots 0
  // to 39. Cutting 2 bytes off a record removes its CR and LF; with a comma in their place, two
  // records make one line of 80 fields. A 0x1A byte ends the data: were "garbage" read as the
  // start of another record, the load would stop with an error.
  const Case cases[] = {
      {"one-line form", OneLineRecord(first), first},
      {"unquoted, one per line", one_per_line, first},
      {"two records: the second wins",
       OneLineRecord(first) + OneLineRecord(second), second},
      {"two records on one line",
       OneLineRecord(first).substr(0, OneLineRecord(first).size() - 2) + "," +
           OneLineRecord(second),
       second},
      {"0x1A and more after the record",
       OneLineRecord(first) + "\x1A"
                              "garbage\r\n",
       first},
      {"no line end after the last field",
       OneLineRecord(first).substr(0, OneLineRecord(first).size() - 2), first},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    WriteBytes("HORSES2.DAT", c.bytes);
    NameTable table;
    // Old names in every slot make a slot that the load passes over stand out from one it filled.
    Fill(table, 2, "old ");
    LoadNameFile(table, 2);
    EXPECT_EQ(Names(table, 2), c.names) << c.label;
  }
}

// Many records over many buffer fills, with names of every length from 0
// to well past one 64-byte block, some unquoted: the last record wins, and a
// record cut short at the end leaves the slots before the cut filled.
TEST(NameFileTest, LargeFileOfManyRecords) {
  ScratchDir dir;
  std::string bytes;
  std::vector<std::string> record(kNamesPerAlternative);
  std::size_t cut = 0;  // inside the 21st field of the last record
  for (int r = 0; r < 2000; ++r) {
    for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
      // Lengths run from 0 to 149 and shift by 7 from record to record, so the field borders fall
      // at ever different places in the file, which comes to about 6 MB.
      const int length = (r * 7 + slot * 13) % 150;
      record[slot] = std::string(length, static_cast<char>('a' + slot % 26));
      // A comma inside the quotes must not end the field.
      if (length > 3) record[slot][length / 2] = ',';
      const bool quoted = (r + slot) % 17 != 0 || length == 0;
      // Without quotes the comma would split the field in two and shift all later names by a slot,
      // so a space takes its place. An empty field is always quoted, which also keeps this index
      // within the string.
      if (!quoted) record[slot][length / 2] = ' ';
      // Each record overwrites the last value, so the cut ends up in record 1999, just after the
      // opening quote of slot 20. The name there is (1999 * 7 + 20 * 13) % 150 = 3 letters long,
      // so it is not empty and the check at the end can tell it is missing.
      if (slot == 20) cut = bytes.size() + 1;
      bytes += quoted ? '"' + record[slot] + '"' : record[slot];
      bytes += slot + 1 < kNamesPerAlternative ? "," : "\r\n";
    }
  }
  WriteBytes("HORSES1.DAT", bytes);
  NameTable table;
  LoadNameFile(table, 1);
  EXPECT_EQ(Names(table, 1), record);

  WriteBytes("HORSES1.DAT", bytes.substr(0, cut));
  NameTable cut_table;
  EXPECT_EQ(FatalErrorOf([&] { LoadNameFile(cut_table, 1); }),
            error::kInputPastEnd);
  EXPECT_EQ(cut_table.Get(1, 19), record[19]);
  EXPECT_NE(cut_table.Get(1, 20), record[20]);
}

TEST(NameFileTest, EmptyFileChangesNothing) {
  ScratchDir dir;
  // A 0x1A as the first byte hides the field behind it. With no field at all the load ends without
  // an error and the edited names stay, unlike a record that breaks off after its first fields.
  for (const char* bytes : {"", "\x1A", "\x1A\"x\"\r\n"}) {
    WriteBytes("HORSES1.DAT", bytes);
    NameTable table;
    Fill(table, 1, "edited ");
    LoadNameFile(table, 1);
    EXPECT_EQ(Names(table, 1), Numbered("edited "));
  }
}

TEST(NameFileTest, MalformedFilesStopWith62KeepingWhatWasRead) {
  const std::vector<std::string> names = Numbered("Uusi ");
  const std::vector<std::string> short_record(names.begin(), names.end() - 1);
  struct Case {
    const char* label;
    std::string bytes;
    int filled;  // slots that hold the new names when the load stops
    std::vector<std::string> next_record;  // read into slots 0, 1, ...
  };
  // With 39 fields, slot 39 keeps "old 39". A load writes names into the table as it reads them,
  // so an error does not bring the old ones back.
  const Case cases[] = {
      {"39 fields", OneLineRecord(short_record), 39, {}},
      // The blank line and the lone LF each read as an empty first field of
      // a second record.
      {"blank line after the record", OneLineRecord(names) + "\r\n", 40, {""}},
      {"a lone LF after the record", OneLineRecord(names) + "\n", 40, {""}},
      {"a space after the record", OneLineRecord(names) + " ", 40, {}},
      {"a second record cut short",
       OneLineRecord(names) + "\"a\",\"b\"\r\n",
       40,
       {"a", "b"}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    WriteBytes("HORSES1.DAT", c.bytes);
    NameTable table;
    Fill(table, 1, "old ");
    EXPECT_EQ(FatalErrorOf([&] { LoadNameFile(table, 1); }),
              error::kInputPastEnd)
        << c.label;
    // Built up in the order the load writes: old names, then the first record, then the start of
    // the second. For the last case that gives "a", "b", "Uusi 2" and on to "Uusi 39".
    std::vector<std::string> expected = Numbered("old ");
    for (int slot = 0; slot < c.filled; ++slot) expected[slot] = names[slot];
    for (std::size_t slot = 0; slot < c.next_record.size(); ++slot) {
      expected[slot] = c.next_record[slot];
    }
    EXPECT_EQ(Names(table, 1), expected) << c.label;
  }
}

TEST(NameFileTest, LoadAllStopsAtAMissingFile) {
  ScratchDir dir;
  WriteBytes("HORSES1.DAT", OneLineRecord(Numbered("Yksi ")));
  WriteBytes("HORSES3.DAT", OneLineRecord(Numbered("Kolme ")));
  NameTable table;
  Fill(table, 3, "before ");
  // The files are taken in the order 1, 2, 3 and the first error ends the run: alternative 1 is
  // already replaced, while 3 keeps its names although its file is there.
  EXPECT_EQ(FatalErrorOf([&] { LoadAllNameFiles(table); }),
            error::kFileNotFound);
  EXPECT_EQ(Names(table, 1), Numbered("Yksi "));
  EXPECT_EQ(Names(table, 2), std::vector<std::string>(kNamesPerAlternative));
  EXPECT_EQ(Names(table, 3), Numbered("before "));

  WriteBytes("HORSES2.DAT", OneLineRecord(Numbered("Kaksi ")));
  LoadAllNameFiles(table);
  EXPECT_EQ(Names(table, 2), Numbered("Kaksi "));
  EXPECT_EQ(Names(table, 3), Numbered("Kolme "));
}

TEST(NameFileTest, DirectoryInPlaceOfANameFile) {
  ScratchDir dir;
  std::filesystem::create_directory("HORSES1.DAT");
  NameTable table;
  EXPECT_EQ(FatalErrorOf([&] { LoadNameFile(table, 1); }),
            error::kPathFileAccessError);
  EXPECT_EQ(FatalErrorOf([&] { SaveNameFile(table, 1); }),
            error::kPathFileAccessError);
  // A refused save must not have put a file in the directory's place.
  EXPECT_TRUE(std::filesystem::is_directory("HORSES1.DAT"));
}

TEST(NameFileTest, ReadOnlyFileIsRefusedAndKept) {
  ScratchDir dir;
  const std::string old = OneLineRecord(Numbered("Vanha "));
  WriteBytes("HORSES1.DAT", old);
  // No write bit for anyone: refused even when the tests run as root.
  std::filesystem::permissions("HORSES1.DAT", std::filesystem::perms(0444));
  NameTable table;
  Fill(table, 1, "Uusi ");
  EXPECT_EQ(FatalErrorOf([&] { SaveNameFile(table, 1); }),
            error::kPathFileAccessError);
  EXPECT_EQ(ReadBytes("HORSES1.DAT"), old);
  EXPECT_EQ(ModeBits("HORSES1.DAT"), 0444u);
  // The old file is the sole entry, so the refused save leaves no other file behind.
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"HORSES1.DAT"}));
}

TEST(NameFileTest, SaveReplacesAFileInSmallLettersUnderItsOwnName) {
  ScratchDir dir;
  WriteBytes("horses2.dat", OneLineRecord(Numbered("Vanha ")));
  NameTable table;
  Fill(table, 2, "Uusi ");
  SaveNameFile(table, 2);
  // The save finds the existing file whatever the case of its letters; a second entry HORSES2.DAT
  // would mean that it had made a new one.
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"horses2.dat"}));
  EXPECT_EQ(ReadBytes("horses2.dat"), OneLineRecord(Numbered("Uusi ")));
}

// A file of the exact name that appears after a load that took the one in
// small letters (another user in a shared folder could make it) is not
// written: the save goes to the file that was read.
TEST(NameFileTest, SaveWritesTheFileItReadNotOneThatAppearedSince) {
  ScratchDir dir;
  WriteBytes("horses2.dat", OneLineRecord(Numbered("Vanha ")));
  NameTable table;
  // The load has to come before HORSES2.DAT is made, while horses2.dat is the one file it can
  // find.
  LoadNameFile(table, 2);
  WriteBytes("HORSES2.DAT", "toisen\r\n");
  Fill(table, 2, "Uusi ");
  SaveNameFile(table, 2);
  EXPECT_EQ(ReadBytes("horses2.dat"), OneLineRecord(Numbered("Uusi ")));
  EXPECT_EQ(ReadBytes("HORSES2.DAT"), "toisen\r\n");
  EXPECT_EQ(dir.Entries(),
            (std::set<std::string>{"horses2.dat", "HORSES2.DAT"}));
}

// Saving all three files where only 2,000 bytes fit in one file: the second
// file's names are too long, so the disk is full while it is written.
TEST(NameFileTest, SaveAllFailingOnTheSecondFile) {
  ScratchDir dir;
  for (int alternative = 1; alternative <= 3; ++alternative) {
    WriteBytes(NameFile(alternative), OneLineRecord(Numbered("Vanha ")));
  }
  NameTable table;
  // "Uusi 0" to "Uusi 39" hold 270 letters, digits and spaces, which makes a file of 391 bytes.
  // The names of alternative 2 make 4000 + 70 + 121 = 4191 bytes, well over the limit.
  Fill(table, 1, "Uusi ");
  Fill(table, 2, std::string(100, 'W'));
  Fill(table, 3, "Uusi ");
  EXPECT_EQ(FatalErrorWithFileSizeLimit(2000, [&] { SaveAllNameFiles(table); }),
            error::kDiskFull);
  // The first file stays saved, the second keeps its old record whole rather than a part of the
  // new one, and the third is not reached, although it would fit.
  EXPECT_EQ(ReadBytes("HORSES1.DAT"), OneLineRecord(Numbered("Uusi ")));
  EXPECT_EQ(ReadBytes("HORSES2.DAT"), OneLineRecord(Numbered("Vanha ")));
  EXPECT_EQ(ReadBytes("HORSES3.DAT"), OneLineRecord(Numbered("Vanha ")));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"HORSES1.DAT", "HORSES2.DAT",
                                                  "HORSES3.DAT"}));
}

TEST(NameFileTest, SaveAllWithTheSecondFileReadOnly) {
  ScratchDir dir;
  for (int alternative = 1; alternative <= 3; ++alternative) {
    WriteBytes(NameFile(alternative), OneLineRecord(Numbered("Vanha ")));
  }
  std::filesystem::permissions("HORSES2.DAT", std::filesystem::perms(0444));
  NameTable table;
  for (int alternative = 1; alternative <= 3; ++alternative) {
    Fill(table, alternative, "Uusi ");
  }
  EXPECT_EQ(FatalErrorOf([&] { SaveAllNameFiles(table); }),
            error::kPathFileAccessError);
  // As with a full disk, the save stops at the file that fails: the one before it is new, the one
  // after it is old.
  EXPECT_EQ(ReadBytes("HORSES1.DAT"), OneLineRecord(Numbered("Uusi ")));
  EXPECT_EQ(ReadBytes("HORSES2.DAT"), OneLineRecord(Numbered("Vanha ")));
  EXPECT_EQ(ReadBytes("HORSES3.DAT"), OneLineRecord(Numbered("Vanha ")));
}

// The shipped samples are in the exact form that a save writes.
TEST(NameFileTest, ShippedSamplesSaveAsTheyAre) {
  ScratchDir dir;
  const std::filesystem::path data =
      std::filesystem::path(RAVINELO_SOURCE_DIR) / "data";
  for (int alternative = 1; alternative <= 3; ++alternative) {
    std::filesystem::copy_file(data / NameFile(alternative),
                               NameFile(alternative));
  }
  NameTable table;
  LoadAllNameFiles(table);
  SaveAllNameFiles(table);
  for (int alternative = 1; alternative <= 3; ++alternative) {
    // Comparing bytes also catches a sample whose quotes or line ends differ from what a save
    // writes, even if its names load correctly.
    EXPECT_EQ(ReadBytes(NameFile(alternative)),
              ReadBytes(data / NameFile(alternative)));
    for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
      EXPECT_FALSE(table.Get(alternative, slot).empty());
    }
  }
}

}  // namespace
}  // namespace ravinelo

#include "names/name_table.h"

#include <optional>

#include "runtime/field_reader.h"
#include "runtime/field_writer.h"
#include "runtime/stops.h"

namespace ravinelo {

std::string_view AlternativeName(int alternative) {
  switch (alternative) {
    case 1:
      return "Junttila";
    case 2:
      return "Vermo";
    default:
      return "Monaco";
  }
}

std::string NameFile(int alternative) {
  return "HORSES" + std::to_string(alternative) + ".DAT";
}

void LoadNameFile(NameTable& table, int alternative) {
  auto& names = table.names_.at(alternative - 1);
  FieldReader reader(NameFile(alternative));
  bool read_any = false;
  try {
    while (!reader.AtEnd()) {
      reader.ReadFieldsInto(names);
      read_any = true;
    }
  } catch (...) {
    // A load cut short (a stop, or an end asked for by a signal) leaves
    // names read from the file, not names typed.
    table.on_disk_.at(alternative - 1) = names;
    throw;
  }
  reader.Close();
  // A file without a record leaves the names, and what they are compared
  // with, as they were.
  if (read_any) table.on_disk_.at(alternative - 1) = names;
}

void LoadAllNameFiles(NameTable& table) {
  for (int alternative = 1; alternative <= kAlternatives; ++alternative) {
    LoadNameFile(table, alternative);
  }
}

MergedNames MergeNames(const AlternativeNames& base,
                       const AlternativeNames& ours,
                       const AlternativeNames& theirs) {
  MergedNames merged{theirs, false};
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    if (ours[slot] == base[slot]) continue;
    if (theirs[slot] != base[slot] && theirs[slot] != ours[slot]) {
      merged.conflict = true;
    }
    merged.names[slot] = ours[slot];
  }
  return merged;
}

namespace {

// The names `writer`'s file holds now, read over `base` as a load reads
// them; none when it does not read as a name file. A failure of the system
// while it is read stops the save.
std::optional<AlternativeNames> CurrentNames(FieldWriter& writer,
                                             const AlternativeNames& base) {
  AlternativeNames names = base;
  try {
    FieldReader reader = writer.CurrentContent();
    while (!reader.AtEnd()) reader.ReadFieldsInto(names);
  } catch (const Stop& stop) {
    if (stop.system_error != 0) throw;
    return std::nullopt;
  }
  return names;
}

}  // namespace

void SaveNameFile(NameTable& table, int alternative) {
  auto& names = table.names_.at(alternative - 1);
  auto& on_disk = table.on_disk_.at(alternative - 1);
  FieldWriter writer(NameFile(alternative));
  AlternativeNames written = names;
  if (writer.changed_on_disk()) {
    const std::optional<AlternativeNames> theirs =
        CurrentNames(writer, on_disk);
    MergedNames merged{names, true};
    if (theirs.has_value()) merged = MergeNames(on_disk, names, *theirs);
    if (merged.conflict) writer.KeepOtherVersion();
    written = merged.names;
  }
  writer.WriteRecord(written);
  writer.Close();
  names = written;
  on_disk = std::move(written);
}

void WriteNamesTo(const NameTable& table, int alternative,
                  const std::string& path) {
  FieldWriter writer(path);
  writer.WriteRecord(table.names_.at(alternative - 1));
  writer.Close();
}

void SaveAllNameFiles(NameTable& table) {
  for (int alternative = 1; alternative <= kAlternatives; ++alternative) {
    SaveNameFile(table, alternative);
  }
}

}  // namespace ravinelo

#include "names/name_table.h"

#include "runtime/field_reader.h"
#include "runtime/field_writer.h"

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
  while (!reader.AtEnd()) {
    reader.ReadFieldsInto(names);
  }
  reader.Close();
}

void LoadAllNameFiles(NameTable& table) {
  for (int alternative = 1; alternative <= kAlternatives; ++alternative) {
    LoadNameFile(table, alternative);
  }
}

void SaveNameFile(const NameTable& table, int alternative) {
  const auto& names = table.names_.at(alternative - 1);
  FieldWriter writer(NameFile(alternative));
  writer.WriteRecord(names);
  writer.Close();
}

void SaveAllNameFiles(const NameTable& table) {
  for (int alternative = 1; alternative <= kAlternatives; ++alternative) {
    SaveNameFile(table, alternative);
  }
}

}  // namespace ravinelo

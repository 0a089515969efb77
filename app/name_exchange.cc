#include "app/name_exchange.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/spreadsheet_values.h"
#include "app/table_encoding.h"
#include "pc/cp437.h"
#include "pc/utf8.h"
#include "runtime/file_versions.h"
#include "runtime/program_end.h"
#include "runtime/reply_editor.h"
#include "runtime/stops.h"
#include "sys/messages.h"
#include "sys/process.h"

namespace ravinelo {
namespace {

// A name an import puts in place of another.
struct NameChange {
  int alternative = 0;
  int slot = 0;
  std::string old_name;
  std::string new_name;
};

// The fault of a name `before` that a spreadsheet turned into a value and
// wrote back as `after`.
std::string ConversionReason(SpreadsheetValue value, std::string_view before,
                             std::string_view after) {
  switch (value) {
    case SpreadsheetValue::kNumber:
      return Message(
          "{1} became {2}, as a spreadsheet does with a number: set the "
          "column to Text",
          {before, after});
    case SpreadsheetValue::kDate:
      return Message(
          "{1} became {2}, as a spreadsheet does with a date: set the column "
          "to Text",
          {before, after});
    case SpreadsheetValue::kTime:
      return Message(
          "{1} became {2}, as a spreadsheet does with a time: set the column "
          "to Text",
          {before, after});
    case SpreadsheetValue::kPercentage:
      break;
  }
  return Message(
      "{1} became {2}, as a spreadsheet does with a percentage: set the "
      "column to Text",
      {before, after});
}

// ---- Running without a screen ---------------------------------------------

// Runs `work`; a fatal stop in it becomes "ravinelo: FILE: reason" and exit
// status 1. False after a stop.
template <typename Work>
bool RunStopping(ExchangeOutcome& outcome, Work&& work) {
  try {
    work();
    return true;
  } catch (const Stop& stop) {
    std::string description = FailureDescription(stop);
    if (description.empty()) description = ErrorMessage(stop.error_number);
    outcome.err += "ravinelo: " + description + "\n";
    outcome.exit_status = kExitFatalError;
    return false;
  }
}

}  // namespace

ExchangeOutcome ExportNames(TableFormat format) {
  ForgetFileVersions();
  ExchangeOutcome outcome;
  NameTable names;
  if (RunStopping(outcome, [&names] { LoadAllNameFiles(names); })) {
    outcome.out = NameTableText(names, format);
  }
  // A file that a killed save had left cut was mended by the load.
  for (const std::string& note : KeptVersionNotes()) {
    outcome.err += "ravinelo: " + note + "\n";
  }
  return outcome;
}

ExchangeOutcome ImportNames(std::string_view table, std::string_view label,
                            bool dry_run, bool as_is) {
  ForgetFileVersions();
  ExchangeOutcome outcome;
  const DecodedTable decoded = DecodeTable(table);
  if (decoded.bad_line != 0) {
    const std::string line = std::to_string(decoded.bad_line);
    outcome.err +=
        (decoded.encoding == TableEncoding::kUtf16
             ? Message("{1}:{2}: the table begins as UTF-16 but this line is "
                       "not UTF-16: save it as UTF-8",
                       {label, line})
             : Message("{1}:{2}: the table is neither UTF-8 nor Windows-1252 "
                       "(this line is not UTF-8): save it as UTF-8",
                       {label, line})) +
        "\n";
    outcome.exit_status = 1;
    return outcome;
  }
  if (decoded.encoding == TableEncoding::kWindows1252) {
    outcome.err +=
        Message("ravinelo: {1} is not UTF-8: read as Windows-1252", {label}) +
        "\n";
  }
  ParsedTable parsed = ParseNameTable(decoded.text);
  NameTable names;
  if (!RunStopping(outcome, [&names] { LoadAllNameFiles(names); })) {
    return outcome;
  }
  std::vector<NameChange> changes;
  for (const NameRow& row : parsed.rows) {
    const int slot = NameSlot(row.race, row.horse);
    const std::string& old_name = names.Get(row.alternative, slot);
    if (row.name == old_name) continue;
    if (row.name.size() > ReplyEditor::kMaxLength) {
      parsed.problems.push_back(
          {row.line, Message("the name has {1} characters, more than {2}",
                             {std::to_string(row.name.size()),
                              std::to_string(ReplyEditor::kMaxLength)})});
      continue;
    }
    if (!as_is) {
      const std::string before = Cp437ToUtf8(old_name);
      const std::string after = Cp437ToUtf8(row.name);
      if (const auto value = SpreadsheetRewrite(before, after)) {
        parsed.problems.push_back(
            {row.line, ConversionReason(*value, Shown(before), Shown(after))});
        continue;
      }
    }
    changes.push_back({row.alternative, slot, old_name, row.name});
  }
  if (!parsed.problems.empty()) {
    std::stable_sort(parsed.problems.begin(), parsed.problems.end(),
                     [](const TableProblem& a, const TableProblem& b) {
                       return a.line < b.line;
                     });
    for (const TableProblem& problem : parsed.problems) {
      outcome.err += std::string(label) + ":" + std::to_string(problem.line) +
                     ": " + problem.reason + "\n";
    }
    outcome.exit_status = 1;
    return outcome;
  }
  std::sort(changes.begin(), changes.end(),
            [](const NameChange& a, const NameChange& b) {
              return std::pair(a.alternative, a.slot) <
                     std::pair(b.alternative, b.slot);
            });
  std::array<int, kAlternatives> changed{};
  for (const NameChange& change : changes) {
    if (dry_run) {
      outcome.out +=
          Message(
              "{1} {2}, race {3}, horse {4}: \"{5}\" \xE2\x86\x92 \"{6}\"",
              {NameFile(change.alternative),
               AlternativeName(change.alternative),
               std::to_string(RaceOfSlot(change.slot)),
               std::to_string(HorseOfSlot(change.slot)),
               Cp437ToUtf8(change.old_name), Cp437ToUtf8(change.new_name)}) +
          "\n";
    } else {
      names.Replace(change.alternative, change.slot, change.new_name);
      ++changed[change.alternative - 1];
    }
  }
  if (dry_run) return outcome;
  if (changes.empty()) {
    outcome.err += Message("no name changed: nothing written") + "\n";
    return outcome;
  }
  // The save: each file that the table changes, and a line for each one
  // written. An import that has begun to save writes every file it changes
  // before a signal that asks to end ends it, as the editor's save does.
  const EndSignalsHeld held;
  RunStopping(outcome, [&names, &changed, &outcome] {
    for (int alternative = 1; alternative <= kAlternatives; ++alternative) {
      const int count = changed[alternative - 1];
      if (count == 0) continue;
      SaveNameFile(names, alternative);
      outcome.err +=
          PluralMessage("{1}: {2} name changed", "{1}: {2} names changed",
                        static_cast<unsigned long>(count),
                        {NameFile(alternative), std::to_string(count)}) +
          "\n";
    }
  });
  // A file another program changed between the load and the save: its
  // version was kept beside it, as the editor's save keeps it.
  for (const std::string& note : KeptVersionNotes()) {
    outcome.err += "ravinelo: " + note + "\n";
  }
  return outcome;
}

}  // namespace ravinelo

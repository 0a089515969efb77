/*
 * Builds the text rows that tests expect the main menu to show. MenuRows sets the row made by
 * AlternativeRow fourth in an otherwise fixed list.
 */
#include "support/menu_rows.h"

namespace ravinelo::testing {

std::string AlternativeRow(int alternative) {
  static const char* const kNames[] = {"Junttila", "Vermo", "Monaco"};
  // The number counts from 1 but kNames from 0: 2 picks kNames[1], Vermo, so only 1 to 3 are
  // valid.
  return "1. Vaihtoehto: " + std::to_string(alternative) + " = " +
         kNames[alternative - 1];
}

std::vector<std::string> MenuRows(int alternative) {
  return {"Ravinelo Version 1.02  (C) The Ravinelo developers, GPL 3+",
          "",
          "",
          AlternativeRow(alternative),
          "",
          "",
          "2. Muuta ensimmäinen lähtö.",
          "",
          "3. Muuta toinen lähtö.",
          "",
          "4. Muuta kolmas lähtö.",
          "",
          "5. Muuta neljäs lähtö.",
          "",
          "6. Muuta viides lähtö.",
          "",
          "",
          "7. Palauta oletukset.",
          "",
          "8. Tallenna muutokset.",
          "",
          "9. Poistu.",
          "",
          "?",
          ""};
}

}  // namespace ravinelo::testing

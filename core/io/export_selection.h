// The variable selection of the exports and of the variable extraction (TExpDlg) as a presentation
// model: the left list holds every variable ("Variablen "), the right list the chosen ones in their order
// ("Auswahl "); the dialog shows the lists and forwards clicks and keys.
//
// Entries of both lists are the variable's name padded to 40 characters followed by its number
// right-aligned in 4 characters (characters 41..44). A variable is never chosen twice.
#pragma once

#include <string>
#include <vector>

#include "core/datafile/params.h"

namespace veltrix {

class Ui;

class ExportSelectionModel {
 public:
  // maxCount: the most variables that may be chosen; showDelimiter: the operation writes delimited text.
  ExportSelectionModel(Ui& ui, const TParams& params, std::string title, int maxCount, bool showDelimiter);

  std::string caption() const { return m_title + " - Variablenauswahl"; }
  // "Auswahl ", followed by "(max. " + the number + ")" when fewer may be chosen than there are.
  std::string selectionLabel() const;
  bool allButtonVisible() const { return m_maxCount >= static_cast<int>(m_variables.size()); }
  bool delimiterVisible() const { return m_showDelimiter; }

  const std::vector<std::string>& leftItems() const { return m_left; }
  const std::vector<std::string>& rightItems() const { return m_right; }
  bool sorted() const { return m_sorted; }
  // "Variablen sortiert" / "Variablen unsortiert".
  void setSorted(bool sorted);

  // "In Auswahl übernehmen" (or a double click on the left list): the selected rows of the left list in
  // list order; variables chosen already are skipped; a beep when the limit is passed (those that fit
  // are taken).
  void take(const std::vector<int>& leftRows);
  // "Alle Variablen auswählen": the whole left list (in its order).
  void takeAll();
  // "Aus Auswahl entfernen" (or a double click on the right list).
  void remove(const std::vector<int>& rightRows);
  // "Nach oben" / "Nach unten" for the single selected row: its new row, or -1 with a beep.
  int moveUp(int row);
  int moveDown(int row);
  // "OK": false with a beep when nothing is chosen.
  bool accept();

  // The chosen variables' indexes in selection order, read from characters 41..44 of the right list.
  std::vector<int> chosenIndexes() const;

  bool decimalComma = false;
  char delimiter = ';';

 private:
  void fillLeft();
  bool isChosen(const std::string& item) const;

  Ui& m_ui;
  std::string m_title;
  int m_maxCount;
  bool m_showDelimiter;
  bool m_sorted = false;
  std::vector<std::string> m_variables;  // in file order
  std::vector<std::string> m_left;
  std::vector<std::string> m_right;
};

// The entry of variable index (1-based) with its name.
std::string ExportSelectionItem(std::string_view name, int index);

}  // namespace veltrix

// TEntryCheckDlg "Eingabekontrolle" (command 1300): the entry checks of the statistics file, one row
// per variable: the kind of check, the bounds of a numeric variable or the allowed texts of a text
// variable. "OK" checks every row and writes the entry-check file whole (under a temporary name,
// then renamed); a row that cannot be an entry keeps the dialog open on it.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/dialog_buttons.h"
#include "core/datafile/params.h"
#include "core/entry/entry_checks.h"

class QComboBox;
class QTableWidget;

namespace veltrix {

class Ui;

class TEntryCheckDlg : public QDialog {
  Q_OBJECT

 public:
  // Columns of the table.
  enum Column { kName = 0, kKind = 1, kLower = 2, kUpper = 3, kAllowed = 4 };

  TEntryCheckDlg(const TParams& params, const EntryChecks& checks, std::string statisticsFile, Ui& ui,
                 std::function<void(int)> help, QWidget* parent = nullptr);

  QTableWidget* table() const { return m_table; }
  QComboBox* kindBox(int row) const;
  const DialogButtons& buttons() const { return m_buttons; }
  // Sets the cell's text as if typed.
  void setCell(int row, int column, const QString& text);
  // The kinds of the combo box of a numeric variable, in order; a text variable offers the first and
  // the last.
  static QStringList kindTexts();

 private:
  void save();

  std::vector<VariableEntry> m_variables;
  std::vector<EntryCheck> m_others;  // entries of fields that are no variable of the structure: kept
  std::string m_statisticsFile;
  Ui& m_ui;
  QTableWidget* m_table = nullptr;
  DialogButtons m_buttons;
};

}  // namespace veltrix

/*
 * Shows the entry checks of one statistics file as a table with one row per variable, and on OK
 * writes every check back to the entry-check file. The constructor reads the variables of the
 * parameters and fills each row from the check found for its position and type byte. Checks that
 * match no variable are set aside in m_others so that saving keeps them. save starts from those
 * kept checks and turns each checked row into a check through MakeEntryCheck. The first row that
 * fails stops the whole save and puts the cursor on that row.
 */
#include "app/entry/entry_check_dialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/shell/qt_text.h"
#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/datafile/file_names.h"
#include "core/entry/entry_check_file.h"

namespace veltrix {
namespace {

// The check kinds of the combo box of a numeric variable, by index; 0 is no check.
constexpr char kKinds[] = {'\0', ' ', 'G', 'A', 'B', 'Z'};
// Index of "zugelassene Texte" in kindTexts; it is also the number of entries in kKinds, so a
// numeric box offers indices 0 to 5.
constexpr int kTextIndex = 6;

// Strips spaces only, from both ends, and gives an empty string for empty or all-space input; for
// example "  ab " becomes "ab".
std::string Trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

}  // namespace

// Indices 0 to 5 line up with kKinds, and index 6 is the text entry at kTextIndex.
QStringList TEntryCheckDlg::kindTexts() {
  return {QStringLiteral("keine"),
          QStringLiteral("Zahl"),
          QStringLiteral("ganze Zahl"),
          QStringLiteral("Datum (TT.MM.JJJJ)"),
          QStringLiteral("Datum (JJJJMMTT)"),
          QStringLiteral("Uhrzeit"),
          QStringLiteral("zugelassene Texte")};
}

TEntryCheckDlg::TEntryCheckDlg(const TParams& params, const EntryChecks& checks, std::string statisticsFile,
                               Ui& ui, std::function<void(int)> help, QWidget* parent)
    : QDialog(parent), m_statisticsFile(std::move(statisticsFile)), m_ui(ui) {
  setWindowTitle(QStringLiteral("Eingabekontrolle"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      new QLabel(QString::fromUtf8(
                     "Prüfungen der Dateneingabe je Variable (Grenzen leer: keine Grenze; Texte durch \";\" "
                     "getrennt):"),
                 this));
  // Variables are numbered from 1 through variableCount.
  for (int i = 1; i <= params.variableCount(); ++i) m_variables.push_back(params.getVariable(i));
  // A check belongs to a row only when both its position and its type byte match a variable; any
  // other check is kept unshown in m_others.
  for (const EntryCheck& check : checks.entries()) {
    bool known = false;
    for (const VariableEntry& v : m_variables)
      known = known || (v.position == check.position && v.typeByte == check.typeByte);
    if (!known) m_others.push_back(check);
  }

  // One row per variable, with five columns in the order of Column.
  m_table = new QTableWidget(static_cast<int>(m_variables.size()), 5, this);
  m_table->setHorizontalHeaderLabels({QStringLiteral("Variable"), QStringLiteral("Prüfung"),
                                      QStringLiteral("Untere Grenze"), QStringLiteral("Obere Grenze"),
                                      QStringLiteral("Zugelassene Texte")});
  m_table->verticalHeader()->hide();
  m_table->horizontalHeader()->setStretchLastSection(true);
  const QStringList kinds = kindTexts();
  for (std::size_t i = 0; i < m_variables.size(); ++i) {
    const int row = static_cast<int>(i);
    const VariableEntry& v = m_variables[i];
    auto* name = new QTableWidgetItem(toQString(Trimmed(v.name)));
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    // The tooltip shows position and length, for example "12.3".
    name->setToolTip(QStringLiteral("%1.%2").arg(v.position).arg(v.length));
    m_table->setItem(row, kName, name);
    auto* box = new QComboBox(m_table);
    const EntryCheck* check = checks.find(v.position, v.typeByte);
    // A text variable's box has only two items, so index 1 there means allowed texts; it is
    // preselected only when the stored allowed list is not blank.
    if (v.isText()) {
      box->addItem(kinds[0]);
      box->addItem(kinds[kTextIndex]);
      box->setCurrentIndex(check && !Trimmed(check->allowed).empty() ? 1 : 0);
    } else {
      for (int k = 0; k < kTextIndex; ++k) box->addItem(kinds[k]);
      int index = 0;
      // Finds the index whose kKinds character equals the stored kind.
      for (int k = 1; check && k < kTextIndex; ++k)
        if (kKinds[k] == check->kind) index = k;
      if (check && index == 0) index = 1;  // an unknown kind is checked as a number
      box->setCurrentIndex(index);
    }
    m_table->setCellWidget(row, kKind, box);
    const auto editable = [&](int column, const std::string& text, bool enabled) {
      auto* item = new QTableWidgetItem(toQString(Trimmed(text)));
      if (!enabled) item->setFlags(Qt::NoItemFlags);
      m_table->setItem(row, column, item);
    };
    // Bounds apply only to numeric variables and allowed texts only to text variables; the cell
    // that does not apply stays empty and gets no item flags.
    editable(kLower, check && !v.isText() ? check->lower : std::string(), !v.isText());
    editable(kUpper, check && !v.isText() ? check->upper : std::string(), !v.isText());
    editable(kAllowed, check && v.isText() ? check->allowed : std::string(), v.isText());
  }
  m_table->resizeColumnsToContents();
  layout->addWidget(m_table);
  m_buttons = MakeDialogButtons(
      this, [this] { save(); },
      [help] {
        // Help opens context 13000, and only when a handler was given.
        if (help) help(13000);
      });
  layout->addLayout(DialogButtonRow(m_buttons));
  resize(720, 480);
}

QComboBox* TEntryCheckDlg::kindBox(int row) const {
  return qobject_cast<QComboBox*>(m_table->cellWidget(row, kKind));
}

void TEntryCheckDlg::setCell(int row, int column, const QString& text) {
  // Does nothing when the cell has no item.
  if (QTableWidgetItem* item = m_table->item(row, column)) item->setText(text);
}

void TEntryCheckDlg::save() {
  // Starts from the checks of unknown fields so that they are written back unchanged.
  std::vector<EntryCheck> entries = m_others;
  for (std::size_t i = 0; i < m_variables.size(); ++i) {
    const int row = static_cast<int>(i);
    const VariableEntry& v = m_variables[i];
    const int index = kindBox(row)->currentIndex();
    // A row set to no check is left out, so its old check is dropped from the file.
    if (index <= 0) continue;
    EntryCheckRequest request;
    // Text rows always get kind ' ', whatever their box index is.
    request.kind = v.isText() ? ' ' : kKinds[index];
    request.lower = fromQString(m_table->item(row, kLower)->text());
    request.upper = fromQString(m_table->item(row, kUpper)->text());
    request.allowed = fromQString(m_table->item(row, kAllowed)->text());
    const MadeEntryCheck made = MakeEntryCheck(v, request);
    // Nothing is written when a row is refused: the row's error message, prefixed with the trimmed
    // name, is shown, and the cursor goes to the allowed or lower-bound cell.
    if (!made.check) {
      m_ui.error(Trimmed(v.name) + ": " + made.message);
      m_table->setCurrentCell(row, v.isText() ? kAllowed : kLower);
      return;
    }
    // Each row that passes is merged into the list through WithEntryCheck before the next row is
    // read.
    entries = WithEntryCheck(std::move(entries), *made.check);
  }
  // If the write fails, the file name is shown and the dialog stays open; accept runs only after a
  // successful write.
  if (!WriteEntryChecks(m_statisticsFile, entries)) {
    std::string message = fileNameForDisplay(EntryCheckFileName(m_statisticsFile));
    message += ": Datei kann nicht geschrieben werden!";
    m_ui.error(message);
    return;
  }
  accept();
}

}  // namespace veltrix

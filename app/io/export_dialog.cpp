/*
 * Lets the user pick variables for an ExportSelectionModel held by reference, with the available
 * names on the left and the chosen ones on the right. Every button and double click passes row
 * indices to a model operation and then calls refresh(), which rebuilds both lists from the model.
 * Accepting asks the model first and only then copies the decimal-comma and delimiter options into
 * it. RunExportSelectionDialog returns whether the dialog ended with OK.
 */
#include "app/io/export_dialog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/shell/qt_text.h"
#include "core/base/win1252.h"
#include "core/io/export_selection.h"

namespace veltrix {

using namespace veltrix::literals;

namespace {

// Keeps the model's order, so list row i is model item i.
QStringList itemsOf(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items) list << toQString(item);
  return list;
}

QPushButton* button(std::string_view text, QWidget* parent) {
  return new QPushButton(toQString(text), parent);
}

}  // namespace

TExpDlg::TExpDlg(ExportSelectionModel& model, int helpTopic, std::function<void(int)> help, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setWindowTitle(toQString(model.caption()));
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  m_names = new QListWidget(this);
  m_names->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_names->setFont(fixed);
  m_chosen = new QListWidget(this);
  m_chosen->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_chosen->setFont(fixed);
  m_chosenLabel = new QLabel(this);

  auto* take = button("In Auswahl übernehmen"_w, this);
  auto* remove = button("Aus Auswahl entfernen", this);
  m_all = button("Alle Variablen auswählen"_w, this);
  auto* up = button("Nach oben", this);
  auto* down = button("Nach unten", this);
  auto* sorted = button("Variablen sortiert", this);
  auto* unsorted = button("Variablen unsortiert", this);
  m_comma = new QCheckBox(toQString("Komma statt Dezimalpkt."), this);
  m_delimiterLabel = new QLabel(toQString("Trennzeichen :"), this);
  // Starts with the model's current delimiter as a single character.
  m_delimiter = new QLineEdit(QString(QChar(model.delimiter)), this);
  m_delimiter->setMaxLength(1);
  m_delimiter->setFixedWidth(40);
  auto* ok = button("OK", this);
  auto* cancel = button("Abbrechen", this);
  auto* helpButton = button("Hilfe", this);
  // As the default button, OK takes Return pressed anywhere in the dialog.
  ok->setDefault(true);

  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(toQString("Variablen "), this));
  left->addWidget(m_names);
  auto* sortRow = new QHBoxLayout;
  sortRow->addWidget(sorted);
  sortRow->addWidget(unsorted);
  left->addLayout(sortRow);
  auto* middle = new QVBoxLayout;
  middle->addStretch();
  for (QPushButton* b : {take, remove, m_all, up, down}) middle->addWidget(b);
  middle->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(m_chosenLabel);
  right->addWidget(m_chosen);
  lists->addLayout(left, 3);
  lists->addLayout(middle, 0);
  lists->addLayout(right, 3);
  auto* options = new QHBoxLayout;
  options->addWidget(m_delimiterLabel);
  options->addWidget(m_delimiter);
  options->addSpacing(20);
  options->addWidget(m_comma);
  options->addStretch();
  options->addWidget(ok);
  options->addWidget(cancel);
  options->addWidget(helpButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(options);
  resize(900, 480);

  connect(take, &QPushButton::clicked, this, [this] {
    m_model.take(selectedRows(m_names));
    refresh();
  });
  connect(m_names, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // A double click takes only that one row, whatever else is selected.
    m_model.take({m_names->row(item)});
    refresh();
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    m_model.remove(selectedRows(m_chosen));
    refresh();
  });
  connect(m_chosen, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    m_model.remove({m_chosen->row(item)});
    refresh();
  });
  connect(m_all, &QPushButton::clicked, this, [this] {
    m_model.takeAll();
    refresh();
  });
  const auto move = [this](bool upwards) {
    const std::vector<int> rows = selectedRows(m_chosen);
    // A move needs exactly one selected row; with none or several, -1 goes to the model.
    const int row = rows.size() == 1 ? rows[0] : -1;
    const int moved = upwards ? m_model.moveUp(row) : m_model.moveDown(row);
    refresh();
    // refresh() clears the selection, so the row index the model returns is selected again; a
    // negative result selects nothing.
    if (moved >= 0) m_chosen->setCurrentRow(moved);
  };
  connect(up, &QPushButton::clicked, this, [move] { move(true); });
  connect(down, &QPushButton::clicked, this, [move] { move(false); });
  connect(sorted, &QPushButton::clicked, this, [this] {
    m_model.setSorted(true);
    refresh();
  });
  connect(unsorted, &QPushButton::clicked, this, [this] {
    m_model.setSorted(false);
    refresh();
  });
  connect(ok, &QPushButton::clicked, this, &TExpDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The help handler is copied into the lambda; without one the button does nothing.
  connect(helpButton, &QPushButton::clicked, this, [help, helpTopic] {
    if (help) help(helpTopic);
  });
  refresh();
}

// Returns the indices in ascending order, and an empty vector when nothing is selected.
std::vector<int> TExpDlg::selectedRows(const QListWidget* list) const {
  std::vector<int> rows;
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->isSelected()) rows.push_back(row);
  return rows;
}

void TExpDlg::refresh() {
  // Clearing and refilling drops the current selection in both lists.
  m_names->clear();
  m_names->addItems(itemsOf(m_model.leftItems()));
  m_chosen->clear();
  m_chosen->addItems(itemsOf(m_model.rightItems()));
  m_chosenLabel->setText(toQString(m_model.selectionLabel()));
  m_all->setVisible(m_model.allButtonVisible());
  m_delimiter->setVisible(m_model.delimiterVisible());
  m_delimiterLabel->setVisible(m_model.delimiterVisible());
}

void TExpDlg::accept() {
  // If the model refuses, the dialog stays open and neither option is written.
  if (!m_model.accept()) return;
  m_model.decimalComma = m_comma->isChecked();
  const QString delimiter = m_delimiter->text();
  // Only the first character is used, and only if its code is below 256, so it fits in a char: ';'
  // (59) is stored, '€' (U+20AC) and an empty field leave the old delimiter.
  if (!delimiter.isEmpty() && delimiter[0].unicode() < 256)
    m_model.delimiter = static_cast<char>(delimiter[0].unicode());
  QDialog::accept();
}

bool RunExportSelectionDialog(QWidget* parent, ExportSelectionModel& model, int helpTopic,
                              std::function<void(int)> help) {
  TExpDlg dialog(model, helpTopic, std::move(help), parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace veltrix

/*
 * Builds the two graph-selection dialogs as thin Qt views over their presentation models. Each
 * widget is filled from the model's choices, and each user change is written back into
 * model.choices. For the statistics dialog, that change is also run through normalise() before the
 * widgets are shown again. Both dialogs run modally with exec() and leave the final choices in the
 * caller's model, returning false when cancelled. The frequency-table dialog edits its selection
 * through the model's select() and deselect(), and lets the model's check() decide whether OK may
 * close it.
 */
#include "app/graphics/graph_dialogs_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/shell/dialog_buttons.h"
#include "core/graphics/graph_dialogs.h"
#include "gui/qt_text.h"

namespace veltrix {

// Each entry of the type box carries its type code as item data, so the model's type is matched by
// code rather than position; the range and values boxes are matched by index.
bool RunKGPlotDialog(QWidget* parent, KGPlotModel& model, const std::function<void(int)>& help) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("KGPlotDlg"));
  dialog.setWindowTitle(QStringLiteral("Graphik-Auswahl"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);

  auto* typeLabel = new QLabel(QStringLiteral("&Art"));
  auto* type = new QComboBox;
  type->setObjectName(QStringLiteral("Art"));
  typeLabel->setBuddy(type);
  for (int t : model.offeredTypes()) type->addItem(toQString(KGPlotModel::typeCaption(t)), t);
  grid->addWidget(typeLabel, 0, 0);
  grid->addWidget(type, 0, 1);

  auto* rangeLabel = new QLabel(QStringLiteral("&Bereich"));
  auto* range = new QComboBox;
  range->setObjectName(QStringLiteral("Bereich"));
  rangeLabel->setBuddy(range);
  for (const std::string& caption : model.rangeCaptions()) range->addItem(toQString(caption));
  grid->addWidget(rangeLabel, 1, 0);
  grid->addWidget(range, 1, 1);

  auto* connect = new QCheckBox(QStringLiteral("&Verbinden"));
  connect->setObjectName(QStringLiteral("Verbinden"));
  grid->addWidget(connect, 2, 1);

  auto* valuesLabel = new QLabel(QStringLiteral("&Werte"));
  auto* values = new QComboBox;
  values->setObjectName(QStringLiteral("Werte"));
  valuesLabel->setBuddy(values);
  values->addItems({QStringLiteral("Mittelwerte"), QStringLiteral("Mediane")});
  grid->addWidget(valuesLabel, 3, 0);
  grid->addWidget(values, 3, 1);

  // Writes the model into the widgets and shows only the controls the current type uses; findData
  // gives -1 for a type code that is not offered, which max turns into the first entry.
  const auto show = [&] {
    type->setCurrentIndex(std::max(0, type->findData(model.choices.type)));
    range->setCurrentIndex(model.choices.range);
    connect->setChecked(model.choices.connect);
    values->setCurrentIndex(model.choices.values);
    rangeLabel->setVisible(model.rangeVisible());
    range->setVisible(model.rangeVisible());
    connect->setVisible(model.connectVisible());
    valuesLabel->setVisible(model.valuesVisible());
    values->setVisible(model.valuesVisible());
  };
  // Reads all four widgets at once, lets the model correct combinations that do not fit, then
  // shows the corrected state, so one change can reset or hide the other controls.
  const auto take = [&] {
    model.choices.type = type->currentData().toInt();
    model.choices.range = range->currentIndex();
    model.choices.connect = connect->isChecked();
    model.choices.values = values->currentIndex();
    model.normalise();
    show();
  };
  show();
  // Every control feeds the same take, so the model is normalised from the whole widget state
  // whichever control changed.
  QObject::connect(type, &QComboBox::currentIndexChanged, &dialog, take);
  QObject::connect(range, &QComboBox::currentIndexChanged, &dialog, take);
  QObject::connect(connect, &QCheckBox::toggled, &dialog, take);
  QObject::connect(values, &QComboBox::currentIndexChanged, &dialog, take);

  const DialogButtons buttons = MakeDialogButtons(
      &dialog, [&] { dialog.accept(); }, [&] { help(kKGPlotHelp); });
  layout->addLayout(DialogButtonRow(buttons));
  // On OK the widgets are read once more so the caller gets normalised choices; on cancel the
  // model still holds whatever take last wrote, and only the false result tells the caller to
  // ignore it.
  if (dialog.exec() != QDialog::Accepted) return false;
  take();
  return true;
}

bool RunHFPlotDialog(QWidget* parent, HFPlotModel& model, Ui& ui, const std::function<void(int)>& help) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("HFPlotDlg"));
  dialog.setWindowTitle(QStringLiteral("Graphik-Auswahl"));
  auto* layout = new QVBoxLayout(&dialog);

  auto* tableRow = new QHBoxLayout;
  auto* tableLabel = new QLabel(QStringLiteral("&Tabelle"));
  auto* table = new QComboBox;
  table->setObjectName(QStringLiteral("Tabelle"));
  tableLabel->setBuddy(table);
  for (const std::string& caption : model.tableCaptions()) table->addItem(toQString(caption));
  tableRow->addWidget(tableLabel);
  tableRow->addWidget(table, 1);
  layout->addLayout(tableRow);

  auto* by = new QGroupBox(QStringLiteral("Darstellung von"));
  auto* byLayout = new QHBoxLayout(by);
  auto* columns = new QRadioButton(QStringLiteral("Spalten"));
  auto* rows = new QRadioButton(QStringLiteral("Zeilen"));
  columns->setObjectName(QStringLiteral("Spalten"));
  rows->setObjectName(QStringLiteral("Zeilen"));
  byLayout->addWidget(columns);
  byLayout->addWidget(rows);
  layout->addWidget(by);

  auto* lists = new QGridLayout;
  auto* offeredLabel = new QLabel(QStringLiteral("Variablen :"));
  auto* offered = new QListWidget;
  offered->setObjectName(QStringLiteral("Variablen"));
  auto* chosenLabel = new QLabel(toQString(model.selectionCaption()));
  auto* chosen = new QListWidget;
  chosen->setObjectName(QStringLiteral("Auswahl"));
  auto* add = new QToolButton;
  add->setArrowType(Qt::RightArrow);
  add->setObjectName(QStringLiteral("Hinzu"));
  auto* remove = new QToolButton;
  remove->setArrowType(Qt::LeftArrow);
  remove->setObjectName(QStringLiteral("Weg"));
  auto* arrows = new QVBoxLayout;
  arrows->addStretch();
  arrows->addWidget(add);
  arrows->addWidget(remove);
  arrows->addStretch();
  lists->addWidget(offeredLabel, 0, 0);
  lists->addWidget(chosenLabel, 0, 2);
  lists->addWidget(offered, 1, 0);
  lists->addLayout(arrows, 1, 1);
  lists->addWidget(chosen, 1, 2);
  layout->addLayout(lists);

  const auto show = [&] {
    // Signals are blocked while the widgets are set from the model, so setting the table or the
    // radio buttons does not run the handlers below and change the model again.
    const QSignalBlocker b1(table), b2(columns), b3(rows);
    table->setCurrentIndex(model.choices.table);
    columns->setChecked(!model.choices.byRows);
    rows->setChecked(model.choices.byRows);
    const std::vector<std::string> names = model.offered();
    offered->clear();
    for (const std::string& name : names) offered->addItem(toQString(name));
    chosen->clear();
    // Each selected index is used directly as a position in the offered names.
    for (int i : model.choices.selected) chosen->addItem(toQString(names[static_cast<std::size_t>(i)]));
  };
  show();
  // A table change only updates and normalises the model; the widgets are not rebuilt here.
  QObject::connect(table, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
    model.choices.table = index;
    model.normalise();
  });
  // Switching between columns and rows empties the selection before show() lists the offered names
  // anew; a repeated signal for the same orientation does nothing.
  const auto setBy = [&](bool byRows) {
    if (model.choices.byRows == byRows) return;
    model.choices.byRows = byRows;
    model.choices.selected.clear();
    show();
  };
  // Only the rows button is connected: both radio buttons share the group box and are mutually
  // exclusive, so checking columns unchecks rows and sends toggled(false).
  QObject::connect(rows, &QRadioButton::toggled, &dialog, [&](bool on) { setBy(on); });
  const auto addCurrent = [&] {
    // currentRow() is -1 when no item is current; the model's select() decides whether anything is
    // added, and the lists are redrawn only when it returns true.
    if (model.select(offered->currentRow())) show();
  };
  const auto removeCurrent = [&] {
    const int row = chosen->currentRow();
    // The row in the chosen list is a position in choices.selected, and the model is given the
    // offered index stored there, not the row itself.
    if (row < 0 || row >= static_cast<int>(model.choices.selected.size())) return;
    model.deselect(model.choices.selected[static_cast<std::size_t>(row)]);
    show();
  };
  QObject::connect(add, &QToolButton::clicked, &dialog, addCurrent);
  QObject::connect(offered, &QListWidget::itemDoubleClicked, &dialog, addCurrent);
  QObject::connect(remove, &QToolButton::clicked, &dialog, removeCurrent);
  QObject::connect(chosen, &QListWidget::itemDoubleClicked, &dialog, removeCurrent);

  const DialogButtons buttons = MakeDialogButtons(
      &dialog,
      [&] {
        // OK closes the dialog only when the model's check() accepts the choices; otherwise the
        // dialog stays open.
        if (model.check(ui)) dialog.accept();
      },
      [&] { help(kHFPlotHelp); });
  layout->addLayout(DialogButtonRow(buttons));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace veltrix

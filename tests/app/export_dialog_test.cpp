/*
 * Checks that the export selection dialog shows an ExportSelectionModel and passes its buttons
 * through to it, finding widgets by type and by button text. The model is built first and the
 * dialog only reflects and changes it, so results are read from the model after each click. The
 * last flag of the model decides whether the delimiter field is visible.
 */
#include "app/io/export_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "core/datafile/params.h"
#include "core/io/export_selection.h"
#include "tests/support/recording_ui.h"

using namespace veltrix;

namespace {

// The first push button whose text matches exactly, umlauts included, or null when there is none.
QPushButton* buttonNamed(QWidget& dialog, const QString& text) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

}  // namespace

class ExportDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void theListsShowTheModelAndForwardTheButtons() {
    test::RecordingUi ui;
    TParams params(ui);
    params.setVariableCount(3);
    params.putVariable(1, "ZETA", 1, 2);
    params.putVariable(2, "ALPHA", 3, 2);
    params.putVariable(3, "MID>", 5, 4);
    ExportSelectionModel model(ui, params, "Teilmenge Variablen", kMaxVariables, false);
    TExpDlg dialog(model, 17601, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Teilmenge Variablen - Variablenauswahl"));
    const QList<QListWidget*> lists = dialog.findChildren<QListWidget*>();
    QCOMPARE(lists.size(), 2);
    // Among the dialog's list widgets the name list comes first and the chosen list second.
    QListWidget* names = lists[0];
    QListWidget* chosen = lists[1];
    QCOMPARE(names->count(), 3);
    // Rows 2 and 1 hold MID> and ALPHA; the chosen indexes come out in list order, 2 then 3, not
    // in the order they were selected.
    names->item(2)->setSelected(true);
    names->item(1)->setSelected(true);
    QPushButton* take = buttonNamed(dialog, QString::fromUtf8("In Auswahl übernehmen"));
    QVERIFY(take);
    take->click();
    QCOMPARE(chosen->count(), 2);
    QCOMPARE(model.chosenIndexes(), (std::vector<int>{2, 3}));
    chosen->item(1)->setSelected(true);
    // Moving the second chosen entry up swaps the two.
    buttonNamed(dialog, QStringLiteral("Nach oben"))->click();
    QCOMPARE(model.chosenIndexes(), (std::vector<int>{3, 2}));
    // No delimiter for the extraction; the decimal comma goes to the model on OK.
    QVERIFY(!dialog.findChild<QLineEdit*>()->isVisibleTo(&dialog));
    dialog.findChild<QCheckBox*>()->setChecked(true);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(model.decimalComma);
  }

  void okWithNothingChosenBeepsAndStaysOpen() {
    test::RecordingUi ui;
    TParams params(ui);
    params.setVariableCount(1);
    params.putVariable(1, "A", 1, 2);
    ExportSelectionModel model(ui, params, "Export", kMaxVariables, true);
    TExpDlg dialog(model, 17101, nullptr);
    dialog.show();
    // With nothing chosen, accept beeps once through the UI and does not close the dialog.
    dialog.accept();
    QCOMPARE(ui.beeps, 1);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.findChild<QLineEdit*>()->isVisibleTo(&dialog));
  }
};

QTEST_MAIN(ExportDialogTest)
#include "export_dialog_test.moc"

/*
 * Drives the calculator dialog through its named fields for three analysis codes and checks what
 * reaches the recording UI and the table manager. Each test builds a fresh RecordingUi, TTMng and
 * SignificanceLevels, fills the fields, calls accept and then reads the result code, the messages
 * and the lines of table 1. sheetHas searches those lines for a piece of text.
 */
#include "app/directtests/calculator_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <string>

#include "core/base/win1252.h"
#include "core/directtests/calculator_sheets.h"
#include "core/output/table_manager.h"
#include "tests/support/recording_ui.h"

using namespace veltrix;
using namespace veltrix::literals;

namespace {

// True when any line of table 1 contains the text; false when there is no table 1, which the
// refused cases depend on.
bool sheetHas(const TTMng& tables, const std::string& text) {
  const TSTab* sheet = tables.table(1);
  if (!sheet) return false;
  for (const std::string& line : sheet->lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

class CalculatorDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // R: qt(0.975, 10) = 2.228139.
  void aDistributionFromAProbabilityGivesItsQuantile() {
    test::RecordingUi ui;
    TTMng tables;
    const SignificanceLevels levels = MakeSignificanceLevels(1, 0.05, 0.01);
    TCalcDlg dialog(5220, ui, levels, tables);
    QVERIFY(dialog.field("df"));
    QVERIFY(dialog.xOrP());
    dialog.field("df")->setText(QStringLiteral("10"));
    // Index 1 switches the input to a probability, so 0.975 is read as p and the quantile is
    // printed.
    dialog.xOrP()->setCurrentIndex(1);
    dialog.field("x|p")->setText(QStringLiteral("0.975"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(ui.messages.empty());
    QVERIFY(sheetHas(tables, "2.22814"));
    QCOMPARE(tables.AnalysisCode, std::int16_t(5220));
  }

  void aRefusedValueNamesTheReasonAndKeepsTheDialogOpen() {
    test::RecordingUi ui;
    TTMng tables;
    const SignificanceLevels levels = MakeSignificanceLevels(1, 0.05, 0.01);
    TCalcDlg dialog(5630, ui, levels, tables);
    // The limits 0, 20, 10 fall back at the third value, so the dialog refuses them and writes no
    // table.
    dialog.field("limits")->setText(QStringLiteral("0,20,10"));
    dialog.field("counts")->setText(QStringLiteral("1,2"));
    dialog.accept();
    QVERIFY(dialog.result() != int(QDialog::Accepted));
    QCOMPARE(ui.messages.size(), std::size_t(1));
    QCOMPARE(ui.messages[0], "error: Die Klassengrenzen müssen aufsteigend sein!"_w);
    QVERIFY(!tables.table(1));
  }

  // The window names an empty field by its label and a value it cannot read in its own words, never
  // in the batch command's options; the dialog stays open.
  void anEmptyOrUnreadableFieldIsNamedInTheDialogsWords() {
    test::RecordingUi ui;
    TTMng tables;
    const SignificanceLevels levels = MakeSignificanceLevels(1, 0.05, 0.01);
    TCalcDlg dialog(5220, ui, levels, tables);
    dialog.xOrP()->setCurrentIndex(1);
    dialog.field("x|p")->setText(QStringLiteral("0.975"));
    // The first accept fails on the empty df field and the second on the text zehn, which gives
    // the two messages in that order.
    dialog.accept();
    dialog.field("df")->setText(QStringLiteral("zehn"));
    dialog.accept();
    QVERIFY(dialog.result() != int(QDialog::Accepted));
    QCOMPARE(ui.messages.size(), std::size_t(2));
    QCOMPARE(ui.messages[0], std::string("error: Bitte einen Wert eingeben: Freiheitsgrade"));
    QCOMPARE(ui.messages[1], "error: Unzulässige Eingabe"_w);
    QVERIFY(!tables.table(1));
  }

  // ceiling(power.prop.test(p1 = 0.3, p2 = 0.5, power = 0.8)$n) = 93 (two-sided 0.05).
  void theSampleSizeTakesTheSettingsUnlessTyped() {
    test::RecordingUi ui;
    TTMng tables;
    const SignificanceLevels levels = MakeSignificanceLevels(2, 0.05, 0.01);
    // No sample size is typed, so the levels made with 2 decide it, and the sheet must then say
    // zweiseitig.
    TCalcDlg dialog(5430, ui, levels, tables);
    dialog.field("p1")->setText(QStringLiteral("0.3"));
    dialog.field("p2")->setText(QStringLiteral("0.5"));
    dialog.field("power")->setText(QStringLiteral("0.8"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The match includes the spacing after 93, so a change in the sheet's layout also fails this
    // check.
    QVERIFY(sheetHas(tables, "93   (exakt"));
    QVERIFY(sheetHas(tables, "zweiseitig"));
  }
};

QTEST_MAIN(CalculatorDialogTest)
#include "calculator_dialog_test.moc"

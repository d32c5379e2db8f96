/*
 * Runs the entry check dialog end to end on a two-variable structure. It fills the table through
 * the dialog's cells and kind boxes, presses OK, then reads the written checks back with
 * EntryChecks::read and tests single values with CheckEntryValue. A refused OK must leave the
 * dialog open with no file written. A second dialog opened on what was read must show it, and can
 * remove a check. The ModalGuard answers the one expected message box and verifies at cleanup that
 * none is left.
 */
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/entry/entry_check_dialog.h"
#include "app/shell/qt_text.h"
#include "app/shell/qt_ui.h"
#include "core/datafile/params.h"
#include "core/entry/entry_checks.h"
#include "tests/app/modal_guard.h"

using namespace veltrix;

class EntryCheckDialogTest : public QObject {
  Q_OBJECT

 private:
  test::ModalGuard m_guard;
  QtUi m_ui;

 private slots:
  void cleanup() { m_guard.verifyClean(); }

  void writesTheChecksDataEntryReads() {
    QTemporaryDir dir;
    // The checks file name is derived from this name through EntryCheckFileName; the data file
    // itself is never written.
    const std::string statFile = fromQPath(dir.filePath(QStringLiteral("studie.dt1")));
    TParams params(m_ui);
    params.putVariable(1, "ALTER", 1, 3);
    params.putVariable(2, "GESCHL>", 4, 1);
    params.setVariableCount(2);
    int help = 0;
    TEntryCheckDlg dialog(params, EntryChecks(), statFile, m_ui, [&](int topic) { help = topic; });
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Eingabekontrolle"));
    QCOMPARE(dialog.table()->rowCount(), 2);
    // The numeric ALTER offers six kinds and the text variable GESCHL> offers two.
    QCOMPARE(dialog.kindBox(0)->count(), 6);
    QCOMPARE(dialog.kindBox(1)->count(), 2);
    dialog.buttons().help->click();
    // The help button hands its topic number to the callback.
    QCOMPARE(help, 13000);

    // A lower bound above the upper one keeps the dialog open with the reason.
    dialog.kindBox(0)->setCurrentIndex(2);  // ganze Zahl
    dialog.setCell(0, TEntryCheckDlg::kLower, QStringLiteral("99"));
    dialog.setCell(0, TEntryCheckDlg::kUpper, QStringLiteral("18"));
    QString message;
    // The answer is armed before the click, because the click opens the box and waits until it is
    // answered.
    m_guard.answerNextMessageBox(QStringLiteral("OK"), &message);
    dialog.buttons().ok->click();
    QVERIFY(m_guard.allAnswered());
    QVERIFY2(message.startsWith(QStringLiteral("ALTER: Untere Grenze 99")), qPrintable(message));
    QVERIFY(dialog.isVisible());
    // No checks file exists while a check is refused.
    QVERIFY(!QFile::exists(toQPath(EntryCheckFileName(statFile))));

    dialog.setCell(0, TEntryCheckDlg::kLower, QStringLiteral("18"));
    dialog.setCell(0, TEntryCheckDlg::kUpper, QStringLiteral("99"));
    // Index 1 of the text variable's kinds takes a list of allowed entries, here M and W separated
    // by a semicolon.
    dialog.kindBox(1)->setCurrentIndex(1);
    dialog.setCell(1, TEntryCheckDlg::kAllowed, QStringLiteral("M;W"));
    dialog.buttons().ok->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const EntryChecks read = EntryChecks::read(m_ui, statFile);
    QVERIFY(read.usable());
    const VariableEntry alter = params.getVariable(1);
    const VariableEntry geschl = params.getVariable(2);
    const EntryCheck* age = read.find(alter.position, alter.typeByte);
    QVERIFY(age);
    QCOMPARE(age->kind, 'G');
    // 17 lies below the lower bound of 18, and 2.5 fails the whole-number kind G that index 2
    // chose.
    QCOMPARE(CheckEntryValue("17", alter, age).message, std::string("Eintrag < 18"));
    QVERIFY(CheckEntryValue("18", alter, age).passed);
    QCOMPARE(CheckEntryValue("2.5", alter, age).message, std::string("nicht ganzzahlig"));
    const EntryCheck* sex = read.find(geschl.position, geschl.typeByte);
    QVERIFY(sex);
    QVERIFY(CheckEntryValue("W", geschl, sex).passed);
    QVERIFY(!CheckEntryValue("X", geschl, sex).passed);

    // Opened again on what it wrote, it shows it; "keine" removes a check.
    TEntryCheckDlg again(params, read, statFile, m_ui, {});
    QCOMPARE(again.kindBox(0)->currentIndex(), 2);
    QCOMPARE(again.table()->item(0, TEntryCheckDlg::kLower)->text(), QStringLiteral("18"));
    QCOMPARE(again.table()->item(1, TEntryCheckDlg::kAllowed)->text(), QStringLiteral("M;W"));
    // Index 0 is the kind that removes the check; after OK only GESCHL's check remains, so one
    // entry is read back.
    again.kindBox(0)->setCurrentIndex(0);
    again.show();
    again.buttons().ok->click();
    const EntryChecks after = EntryChecks::read(m_ui, statFile);
    QCOMPARE(after.entries().size(), std::size_t{1});
    QVERIFY(!after.find(alter.position, alter.typeByte));
  }
};

QTEST_MAIN(EntryCheckDialogTest)
#include "entry_check_dialog_test.moc"

/*
 * Tests the data-entry window TInpDlg against an InputModel opened on a small fixed-width study
 * file written into a fresh temporary directory. initTestCase declares four variables once in the
 * shared TParams, init gives each test its own directory, and cleanup has the modal guard verify
 * that nothing expected was left over. Every test builds a model on study(), opens it, and drives
 * the dialog (mostly shown directly, once through RunDataEntry) with synthetic keys and clicks.
 * Modal boxes are answered by handlers registered on m_guard before the triggering key, and saved
 * bytes are compared with record() lines.
 */
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/directtests/value_dialogs.h"
#include "app/entry/input_dialog.h"
#include "app/shell/qt_text.h"
#include "app/shell/qt_ui.h"
#include "app/shell/select_box_dialog.h"
#include "core/datafile/params.h"
#include "core/entry/entry_checks.h"
#include "tests/app/modal_guard.h"
#include "tests/app/scratch_files.h"

using namespace veltrix;

namespace {

// Line 1 of a record: NR (1..3), GEWICHT (4..7), ANZAHL (8..12), NAME> (13..22).
QByteArray record(const char* line) {
  // Prefixes the line number and appends CRLF, so record("  1  70    3Anna") yields "1  1  70
  // 3Anna\r\n": "  1" fills NR, "  70" GEWICHT, "    3" ANZAHL and "Anna" starts NAME>.
  return QByteArray("1") + line + "\r\n";
}

}  // namespace

class InputDialogTest : public QObject {
  Q_OBJECT

 private:
  // Handlers and answers are queued here before the key that opens a modal box, because that key
  // does not return until the box is closed.
  test::ModalGuard m_guard;
  QtUi m_ui;
  // Declared after m_ui so that m_ui is already constructed when TParams receives it.
  TParams m_params{m_ui};
  // Recreated in init; resetting the unique_ptr destroys the previous QTemporaryDir, which removes
  // its directory.
  std::unique_ptr<QTemporaryDir> m_dir;
  int m_beeps = 0;

  // Builds a path inside the current test's temporary directory, converted from Qt's form through
  // fromQPath.
  std::string path(const char* name) const { return fromQPath(m_dir->filePath(QString::fromLatin1(name))); }

  // Every call rewrites the same file in the current directory, so tests start from three records;
  // the third has an empty NAME>.
  std::string study() {
    const std::string file = path("studie.dt1");
    test::WriteScratchFile(file,
                           record("  1  70    3Anna") + record("  2  81   12Bernd") + record("  3  65    1"));
    return file;
  }

  // ANZAHL takes whole numbers only.
  void writeChecks(const std::string& statFile) {
    // Writes the check file under the name EntryCheckFileName derives from the study file; the
    // correction tests rely on it making a non-whole ANZAHL ask "Korrektur ?".
    QByteArray bytes(2 + 128 + 24, '\0');
    bytes[0] = 6;
    bytes[130] = 8;
    bytes[132] = 5;
    bytes[133] = 'G';
    for (int i = 134; i < 154; ++i) bytes[i] = ' ';
    test::WriteScratchFile(EntryCheckFileName(statFile), bytes);
  }

  // Returns an empty string where the grid has no item, which is how an empty value cell on a new
  // record is compared.
  static QString cellText(const TInpDlg& dialog, EntryCell cell) {
    const QTableWidgetItem* item = dialog.grid()->item(cell.row, cell.column);
    return item ? item->text() : QString();
  }

  // Keys are sent to the line edit, because that is where the dialog receives field navigation.
  static void press(TInpDlg& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(dialog.edit(), key, modifiers);
  }

  static void type(TInpDlg& dialog, const QString& text) {
    // Selecting everything first makes the typed text replace the field's current value instead of
    // being appended.
    dialog.edit()->selectAll();
    QTest::keyClicks(dialog.edit(), text);
  }

  // The edit lies over the value cell of the current field.
  static bool editOverCurrentCell(const TInpDlg& dialog, InputModel& model) {
    // True only if the edit is visible and its geometry matches the visual rectangle of the
    // current field's value cell exactly.
    const EntryCell cell = model.valueCell(model.currentField());
    return dialog.edit()->isVisible() &&
           dialog.edit()->geometry() ==
               dialog.grid()->visualItemRect(dialog.grid()->item(cell.row, cell.column));
  }

 private slots:
  void initTestCase() {
    // Start and width match the layout in record(): NR 1..3, GEWICHT 4..7, ANZAHL 8..12, NAME>
    // 13..22.
    m_params.putVariable(1, "NR", 1, 3);
    m_params.putVariable(2, "GEWICHT", 4, 4);
    m_params.putVariable(3, "ANZAHL", 8, 5);
    m_params.putVariable(4, "NAME>", 13, 10);
    m_params.setVariableCount(4);
  }
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_beeps = 0;
    // Counts beeps; the counter is reset in init so each test starts at zero.
    m_ui.setBeepHandler([this] { ++m_beeps; });
  }
  void cleanup() { m_guard.verifyClean(); }

  void showsTheToolsTheNumberAndTheGrid() {
    InputModel model(m_params, m_ui, study(), path("studie.db1"));
    QVERIFY(model.open());
    TInpDlg dialog(model, m_ui);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("DATENEINGABE"));
    using T = TInpDlg::Tool;
    const std::vector<std::tuple<T, const char*, const char*>> tools = {
        {T::Ok, "&OK", "Dateneingabe beenden"},
        {T::Undo, "Änd. &rückg.", "Änderungen im Datenfeld oder in DS rückgängig machen"},
        {T::Forward1, "1 (F10)", nullptr},
        {T::Back1, "1 (F1)", nullptr},
        {T::Forward10, "10 (F9)", nullptr},
        {T::Back10, "10 (F2)", nullptr},
        {T::Back50, "50 (F3)", nullptr},
        {T::Forward50, "50 (F8)", nullptr},
        {T::Position, "? (F4)", "Auf beliebigen DS positionieren"},
        {T::First, "&Anfang", nullptr},
        {T::Last, "&Ende", nullptr},
        {T::Delete, "DS &löschen", "Datensatz komplett löschen"},
        {T::Help, "&H", nullptr},
        {T::FormFeed, "&B", nullptr},
        {T::Print, "&D", nullptr},
        {T::Protocol, "&P", "Protokoll-Ausgabe"},
        {T::Columns, "&Spalten", "Anzahl Spalten ändern"},
    };
    for (const auto& [tool, caption, hint] : tools) {
      QCOMPARE(dialog.toolButton(tool)->text(), QString::fromUtf8(caption));
      if (hint) QCOMPARE(dialog.toolButton(tool)->toolTip(), QString::fromUtf8(hint));
    }
    // Caption labels are looked up among all child labels, since only the record number label has
    // its own accessor.
    QVERIFY(dialog.findChildren<QLabel*>().size() >= 2);
    bool numberCaption = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
      numberCaption = numberCaption || label->text() == QStringLiteral("Satz-Nr.:");
    QVERIFY(numberCaption);
    QCOMPARE(dialog.recordNumberLabel()->text(), QStringLiteral("1"));
    // The test screen is wide enough for three variable columns: 4 fields in 2 rows + the heading row.
    QCOMPARE(model.columns(), 3);
    // Three variable columns give six grid columns, a label and a value for each.
    QCOMPARE(dialog.grid()->columnCount(), 6);
    QCOMPARE(dialog.grid()->rowCount(), 3);
    // Fields fill the grid row by row: row 1 holds NR, GEWICHT, ANZAHL; row 2 holds NAME>; so
    // GEWICHT's value is column 3 and NAME>'s value column 1.
    QCOMPARE(cellText(dialog, {1, 0}), QStringLiteral(" NR"));
    QCOMPARE(cellText(dialog, {1, 3}), QStringLiteral("70"));
    QCOMPARE(cellText(dialog, {2, 0}), QStringLiteral(" NAME>"));
    QCOMPARE(cellText(dialog, {2, 1}), QStringLiteral("Anna"));
    QCOMPARE(dialog.edit()->text(), QStringLiteral("1"));
    QVERIFY(editOverCurrentCell(dialog, model));
  }

  void theKeysMoveBetweenFieldsAndRecords() {
    const std::string file = study();
    InputModel model(m_params, m_ui, file, path("studie.db1"));
    QVERIFY(model.open());
    TInpDlg dialog(model, m_ui);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    press(dialog, Qt::Key_Tab);
    QCOMPARE(model.currentField(), 1);
    // The decimal comma is accepted and shown as a point in the cell.
    type(dialog, QStringLiteral("3,5"));
    press(dialog, Qt::Key_Return);
    QCOMPARE(model.currentField(), 2);
    QCOMPARE(cellText(dialog, {1, 3}), QStringLiteral("3.5"));
    QVERIFY(editOverCurrentCell(dialog, model));
    press(dialog, Qt::Key_Backtab);
    QCOMPARE(model.currentField(), 1);
    press(dialog, Qt::Key_End);
    QCOMPARE(model.currentField(), 3);
    // Up moves within the column: NAME> sits under NR, so field 3 goes to field 0; Down goes back.
    press(dialog, Qt::Key_Up);
    QCOMPARE(model.currentField(), 0);
    press(dialog, Qt::Key_Down);
    QCOMPARE(model.currentField(), 3);
    press(dialog, Qt::Key_Home);
    QCOMPARE(model.currentField(), 0);
    QVERIFY(editOverCurrentCell(dialog, model));
    // F10 forward: the record is saved first.
    press(dialog, Qt::Key_F10);
    QCOMPARE(dialog.recordNumberLabel()->text(), QStringLiteral("2"));
    QCOMPARE(cellText(dialog, {1, 3}), QStringLiteral("81"));
    QCOMPARE(dialog.edit()->text(), QStringLiteral("2"));
    // Only three records exist, so ten forward stops at the new record 4 instead of running past
    // it.
    press(dialog, Qt::Key_F9);  // 10 forward: the new record after the last
    QCOMPARE(dialog.recordNumberLabel()->text(), QStringLiteral("4"));
    QCOMPARE(cellText(dialog, {1, 1}), QString());
    press(dialog, Qt::Key_F1);
    QCOMPARE(dialog.recordNumberLabel()->text(), QStringLiteral("3"));
    // Fifty back from record 3 stops at record 1, where the saved 3.5 shows that F10 stored it.
    press(dialog, Qt::Key_F3);
    QCOMPARE(dialog.recordNumberLabel()->text(), QStringLiteral("1"));
    QCOMPARE(cellText(dialog, {1, 3}), QStringLiteral("3.5"));
    // F4: the number in "Frei Positionieren".
    QString caption;
    // Registered before F4 because the positioning box is modal; the handler fills its single edit
    // and confirms.
    m_guard.onNext<TValueDlg>([&](TValueDlg* values) {
      caption = values->windowTitle();
      const QList<QLineEdit*> edits = values->findChildren<QLineEdit*>();
      QCOMPARE(edits.size(), 1);
      edits.front()->setText(QStringLiteral("3"));
      values->pressOk();
    });
    press(dialog, Qt::Key_F4);
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(caption, QStringLiteral("Frei Positionieren"));
    QCOMPARE(dialog.recordNumberLabel()->text(), QStringLiteral("3"));
    // Tab past the last field goes on to the next record.
    press(dialog, Qt::Key_End);
    // Tab on the last field moves to field 0 of the next record.
    press(dialog, Qt::Key_Tab);
    QCOMPARE(dialog.recordNumberLabel()->text(), QStringLiteral("4"));
    QCOMPARE(model.currentField(), 0);
    dialog.toolButton(TInpDlg::Tool::Ok)->click();
    QVERIFY(!dialog.isVisible());
    // The edited weight is stored in record 1; the untouched record 4 is not written; the file
    // gains the end mark on closing.
    QCOMPARE(test::ReadScratchFile(file),
             record("  1 3.5    3Anna") + record("  2  81   12Bernd") + record("  3  65    1") + "\x1a");
  }

  void escapeResetsAndClicksChooseValueCells() {
    InputModel model(m_params, m_ui, study(), path("studie.db1"));
    QVERIFY(model.open());
    TInpDlg dialog(model, m_ui);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A label cell cannot be chosen; a value cell can.
    QTableWidget* grid = dialog.grid();
    // Cell {1,2} is GEWICHT's label; clicking it leaves the current field unchanged.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 2)).center());
    QCOMPARE(model.currentField(), 0);
    // Cell {2,1} is NAME>'s value, so the click selects field 3.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(2, 1)).center());
    QCOMPARE(model.currentField(), 3);
    QVERIFY(editOverCurrentCell(dialog, model));
    type(dialog, QStringLiteral("Xaver"));
    QString question;
    // Queued before Escape, which opens the question modally; the question text is captured for
    // the check below.
    m_guard.answerNextMessageBox(QStringLiteral("Ja"), &question);
    press(dialog, Qt::Key_Escape);
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(question, QString::fromUtf8("Aktuelles Feld zurücksetzen?"));
    // With the field reset nothing is pending: Escape has closed the window as "Abbrechen".
    QVERIFY(!dialog.isVisible());
    QVERIFY(!model.isOpen());
    QVERIFY(!model.fileChanged());
  }

  void escapeNeverStoresAPendingValue() {
    const std::string file = study();
    const QByteArray original = test::ReadScratchFile(file);
    // Each case describes where Escape is pressed, how the reset question is answered, and whether
    // the window should close.
    struct Case {
      const char* name;
      QWidget* (*target)(TInpDlg&);  // where Escape is pressed
      const char* answer;            // to "Aktuelles Feld zurücksetzen?"
      bool closes;
    };
    const Case cases[] = {
        {"in the edit, Ja", [](TInpDlg& d) -> QWidget* { return d.edit(); }, "Ja", true},
        {"on a tool, Ja", [](TInpDlg& d) -> QWidget* { return d.toolButton(TInpDlg::Tool::First); }, "Ja",
         true},
        {"in the edit, Nein", [](TInpDlg& d) -> QWidget* { return d.edit(); }, "Nein", false},
    };
    for (const Case& c : cases) {
      // A fresh model and dialog per case on the same file, so every case starts from the
      // unchanged original.
      InputModel model(m_params, m_ui, file, path("studie.db1"));
      QVERIFY(model.open());
      TInpDlg dialog(model, m_ui);
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      // Replaces NR's "1" with "9", leaving a pending change for Escape to handle.
      type(dialog, QStringLiteral("9"));
      m_guard.answerNextMessageBox(QString::fromLatin1(c.answer));
      QWidget* target = c.target(dialog);
      target->setFocus();
      QTest::keyClick(target, Qt::Key_Escape);
      QVERIFY2(m_guard.allAnswered(), c.name);
      QVERIFY2(dialog.isVisible() != c.closes, c.name);
      if (!c.closes) {
        QCOMPARE(dialog.edit()->text(), QStringLiteral("9"));
        // After "Nein" keeps the pending 9, typing the original "1" back lets OK close without a
        // change to the file.
        type(dialog, QStringLiteral("1"));
        dialog.toolButton(TInpDlg::Tool::Ok)->click();
      }
      QVERIFY2(!model.fileChanged(), c.name);
      QVERIFY2(test::ReadScratchFile(file) == original, c.name);
    }
  }

  void escapeAtTheCorrectionQuestionRefusesTheValue() {
    const std::string file = study();
    writeChecks(file);
    const QByteArray original = test::ReadScratchFile(file);
    InputModel model(m_params, m_ui, file, path("studie.db1"));
    QVERIFY(model.open());
    TInpDlg dialog(model, m_ui);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Two tabs reach field 2, ANZAHL, the field the check file restricts to whole numbers.
    press(dialog, Qt::Key_Tab);
    press(dialog, Qt::Key_Tab);
    type(dialog, QStringLiteral("2.5"));
    QString message;
    m_guard.onNext<QMessageBox>([&](QMessageBox* box) {
      message = box->text();
      // Keys that arrive for the field while the question is open do not reach it.
      QTest::keyClicks(dialog.edit(), QStringLiteral("77"));
      QTest::keyClick(dialog.edit(), Qt::Key_Return);
      QTest::keyClick(box, Qt::Key_Escape);
    });
    press(dialog, Qt::Key_Tab);
    QVERIFY(m_guard.allAnswered());
    QVERIFY(message.contains(QStringLiteral("Korrektur ?")));
    // Refused: the window stays on the field with the value as typed, nothing stored.
    QVERIFY(dialog.isVisible());
    QCOMPARE(model.currentField(), 2);
    QCOMPARE(dialog.edit()->text(), QStringLiteral("2.5"));
    // Refusing the correction keeps the typed text but stores nothing in the record.
    QVERIFY(!model.recordModified());
    // Closing the box with its window button refuses as well.
    m_guard.onNext<QMessageBox>([](QMessageBox* box) { box->close(); });
    press(dialog, Qt::Key_Tab);
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(model.currentField(), 2);
    // Answering "Ja" to the reset question discards the pending 2.5 and lets Escape close the
    // window.
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    press(dialog, Qt::Key_Escape);
    QVERIFY(m_guard.allAnswered());
    QVERIFY(!dialog.isVisible());
    QVERIFY(!model.fileChanged());
    QCOMPARE(test::ReadScratchFile(file), original);
  }

  void aRefusedValueKeepsTheWindowOpen() {
    const std::string file = study();
    writeChecks(file);
    InputModel model(m_params, m_ui, file, path("studie.db1"));
    QVERIFY(model.open());
    // RunDataEntry runs the dialog modally, so all interaction happens in this handler once the
    // dialog appears.
    m_guard.onNext<TInpDlg>([&](TInpDlg* dialog) {
      press(*dialog, Qt::Key_Tab);
      press(*dialog, Qt::Key_Tab);
      type(*dialog, QStringLiteral("2.5"));
      QString message;
      // Closing with an invalid pending value triggers the check; "Ja" to "Korrektur ?" keeps the
      // window open for correcting.
      m_guard.answerNextMessageBox(QStringLiteral("Ja"), &message);
      dialog->close();
      QVERIFY(message.contains(QStringLiteral("nicht ganzzahlig")));
      QVERIFY(message.contains(QStringLiteral("Korrektur ?")));
      QVERIFY(dialog->isVisible());
      QCOMPARE(dialog->edit()->text(), QStringLiteral("2.5"));
      type(*dialog, QStringLiteral("2"));
      // With a whole number the second close succeeds, storing ANZAHL 2 in record 1.
      dialog->close();
    });
    RunDataEntry(nullptr, model, m_ui, {});
    QVERIFY(m_guard.allAnswered());
    QVERIFY(!model.isOpen());
    QCOMPARE(test::ReadScratchFile(file),
             record("  1  70    2Anna") + record("  2  81   12Bernd") + record("  3  65    1") + "\x1a");
  }

  void theToolsPrintHelpAndChangeTheColumns() {
    InputModel model(m_params, m_ui, study(), path("studie.db1"));
    QVERIFY(model.open());
    TInpDlg dialog(model, m_ui);
    int help = 0;
    // The handler records the number the Help tool passes; the test expects 12000.
    dialog.setHelpHandler([&](int number) { help = number; });
    std::vector<PrintAction> actions;
    std::vector<std::string> headings;
    // Each print tool reports its action and the header; only the first left-title line is kept.
    dialog.setPrintRequest(
        [&](PrintAction action, const TTabHeader& header, const std::vector<std::string>&) {
          actions.push_back(action);
          headings.push_back(header.LeftTitle[0]);
        });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.toolButton(TInpDlg::Tool::Help)->click();
    QCOMPARE(help, 12000);
    dialog.toolButton(TInpDlg::Tool::Print)->click();
    dialog.toolButton(TInpDlg::Tool::Protocol)->click();
    dialog.toolButton(TInpDlg::Tool::FormFeed)->click();
    QCOMPARE(actions,
             (std::vector<PrintAction>{PrintAction::Print, PrintAction::SaveCopy, PrintAction::FormFeed}));
    // Print and Protocol both carry the current record number in their heading.
    QCOMPARE(headings[0], std::string("* Satz-Nr.: 1"));
    QCOMPARE(headings[1], std::string("* Satz-Nr.: 1"));

    // Choosing the first entry of the column list sets a single variable column.
    m_guard.onNext<TSelBxDlg>([](TSelBxDlg* list) {
      list->choose(0);
      list->pressOk();
    });
    dialog.toolButton(TInpDlg::Tool::Columns)->click();
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(model.columns(), 1);
    QCOMPARE(dialog.grid()->columnCount(), 2);
    // One column gives one label/value pair and a row per field plus the heading: 4 + 1 = 5 rows.
    QCOMPARE(dialog.grid()->rowCount(), 5);
    QCOMPARE(cellText(dialog, {4, 0}), QStringLiteral(" NAME>"));
    QVERIFY(editOverCurrentCell(dialog, model));
    dialog.toolButton(TInpDlg::Tool::Ok)->click();
  }

  void theColumnCountFollowsTheWidth() {
    // Six fields alike: every variable column is as wide as one pair of label and value.
    TParams alike(m_ui);
    // Six variables of width 5 at positions 1, 6, 11, ... so every label/value pair is equally
    // wide.
    for (int i = 1; i <= 6; ++i) alike.putVariable(i, "A" + std::to_string(i), 5 * i - 4, 5);
    alike.setVariableCount(6);
    InputModel model(alike, m_ui, study(), path("studie.db1"));
    QVERIFY(model.open());
    TInpDlg dialog(model, m_ui);
    model.setColumns(1);
    // Laid out with one column without being shown, so columns 0 and 1 measure one pair.
    dialog.layOutGrid();
    const int pair = dialog.grid()->columnWidth(0) + dialog.grid()->columnWidth(1);
    QVERIFY(pair > 0);
    const QFontMetrics metrics = dialog.grid()->fontMetrics();
    // The count is the number of whole pairs that fit: exactly 3 pairs gives 3, one pixel less
    // gives 2, and even 10 pixels still gives 1.
    QCOMPARE(EntryColumnsForWidth(model, metrics, 3 * pair), 3);
    QCOMPARE(EntryColumnsForWidth(model, metrics, 3 * pair - 1), 2);
    QCOMPARE(EntryColumnsForWidth(model, metrics, 2 * pair), 2);
    QCOMPARE(EntryColumnsForWidth(model, metrics, 2 * pair - 1), 1);
    QCOMPARE(EntryColumnsForWidth(model, metrics, 10), 1);
    dialog.toolButton(TInpDlg::Tool::Ok)->click();
  }

  void anInputOutputErrorClosesTheWindow() {
    const std::string file = study();
    InputModel model(m_params, m_ui, file, path("studie.db1"));
    QVERIFY(model.open());
    TInpDlg dialog(model, m_ui);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    type(dialog, QStringLiteral("9"));
    // The file goes away behind the window's back: the backup finds nothing to copy, and nothing
    // can be saved any more.
    std::filesystem::rename(file, path("weg.dt1"));
    std::filesystem::create_directory(file);
    QString first;
    m_guard.answerNextMessageBox(QStringLiteral("OK"), &first);
    // F10 tries to save record 1; the error box must name studie.dt1, after which the model is
    // failed and the window closed.
    press(dialog, Qt::Key_F10);
    QVERIFY(m_guard.allAnswered());
    QVERIFY(first.contains(QStringLiteral("studie.dt1")));
    QVERIFY(model.failed());
    QVERIFY(!dialog.isVisible());
    // The file as it was, not even an end mark added.
    QCOMPARE(test::ReadScratchFile(path("weg.dt1")),
             record("  1  70    3Anna") + record("  2  81   12Bernd") + record("  3  65    1"));
  }

  void theUnderlinedLettersWorkTheTools() {
    InputModel model(m_params, m_ui, study(), path("studie.db1"));
    QVERIFY(model.open());
    TInpDlg dialog(model, m_ui);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // A mnemonic clicks its button as an animated click, a moment later.
    QTest::keyClick(dialog.edit(), Qt::Key_E, Qt::AltModifier);  // "&Ende"
    QTRY_COMPARE(dialog.recordNumberLabel()->text(), QStringLiteral("3"));
    QTest::keyClick(dialog.edit(), Qt::Key_A, Qt::AltModifier);  // "&Anfang"
    QTRY_COMPARE(dialog.recordNumberLabel()->text(), QStringLiteral("1"));
    QTest::keyClick(dialog.edit(), Qt::Key_O, Qt::AltModifier);  // "&OK"
    QTRY_VERIFY(!dialog.isVisible());
    QVERIFY(!model.isOpen());
  }
};

QTEST_MAIN(InputDialogTest)
#include "input_dialog_test.moc"

// The main window's ways in for a new user: the data view, reached by the menu and the tool button,
// with data entry at a double-clicked record and the table following what the entry changed.
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "app/analysis/selection_dialog.h"
#include "app/datafile/data_view_window.h"
#include "app/entry/entry_check_dialog.h"
#include "app/entry/input_dialog.h"
#include "app/output/results_list.h"
#include "app/output/table_window.h"
#include "app/shell/help_window.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_text.h"
#include "app/shell/qt_ui.h"
#include "app/shell/select_box_dialog.h"
#include "app/shell/start_page.h"
#include "core/datafile/params.h"
#include "core/output/print_manager.h"
#include "core/output/table_layout.h"
#include "core/shell/global_state.h"
#include "tests/app/modal_guard.h"

using namespace veltrix;

class FirstStepsTest : public QObject {
  Q_OBJECT

 private:
  // Recreated by init before every test, so each test starts with an empty program directory. The
  // executable path of environment() points into it, and the files the window reads at start and
  // writes at close, such as veltrix.fil and veltrix.mru, are placed there and read back from
  // there.
  std::unique_ptr<QTemporaryDir> m_programDir;
  // Answers the modal dialogs and message boxes that a test announces with onNext or
  // answerNextMessageBox; cleanup calls verifyClean after every test.
  test::ModalGuard m_guard;

  // Fixed screen size, seed and time of day, so every window in these tests starts from the same
  // values.
  StartupEnvironment environment() const {
    StartupEnvironment env;
    env.executablePath = fromQPath(m_programDir->filePath(QStringLiteral("veltrix")));
    env.screenWidth = 1280;
    env.screenHeight = 800;
    env.randomSeed = 11;
    env.millisecondsOfDay = 1000;
    return env;
  }
  // The sample study in the program directory, named as the last file.
  void withSampleStudy() {
    // Copies the data file and its parameter file side by side under the same base name, as the
    // main window expects to find them.
    for (const char* name : {"studie.dt1", "studie.prm"})
      QFile::copy(QStringLiteral(VELTRIX_SOURCE_DIR "/data/") + name,
                  m_programDir->filePath(QString::fromLatin1(name)));
    // veltrix.fil holds the full path of the data file followed by CRLF; the recent-files test
    // checks veltrix.mru against the same line format.
    QFile fil(m_programDir->filePath(QStringLiteral("veltrix.fil")));
    QVERIFY(fil.open(QIODevice::WriteOnly));
    fil.write((m_programDir->filePath(QStringLiteral("studie.dt1")) + "\r\n").toUtf8());
  }
  // Reads the display text of one cell through the view's model, so the assertions see what the
  // table shows rather than the underlying record.
  static QString cell(const TDataViewForm& view, int row, int column) {
    return view.model()->data(view.model()->index(row, column)).toString();
  }

 private slots:
  void init() { m_programDir = std::make_unique<QTemporaryDir>(); }
  void cleanup() { m_guard.verifyClean(); }

  void theDataViewOpensDataEntryAndFollowsIt() {
    withSampleStudy();
    // Constructed with the sample study named in veltrix.fil, so the window opens with a current
    // file and the data view has records to show.
    TMainForm window(environment());
    window.show();
    QAction* menuEntry = window.actionNamed("DataView");
    QVERIFY(menuEntry);
    // In the Datei menu right before "&Dateneingabe".
    auto* menu = qobject_cast<QMenu*>(window.actionNamed("Eingabe")->parent());
    QVERIFY(menu);
    const QList<QAction*> entries = menu->actions();
    // The Eingabe action's index minus one must equal the data view entry's index; for example,
    // Eingabe at position 4 requires DataView at position 3.
    QCOMPARE(entries.indexOf(window.actionNamed("Eingabe")) - 1, entries.indexOf(menuEntry));
    QAction* tool = window.findChild<QToolBar*>(QStringLiteral("ButtonBar"))
                        ->findChild<QAction*>(QStringLiteral("DataViewBtn"));
    QVERIFY(tool);
    // The tool button's action is triggered, while the menu entry is only located, so both ways in
    // are covered by this one test.
    tool->trigger();
    TDataViewForm* view = window.dataView();
    QVERIFY(view);
    QVERIFY(window.dataViewWindow()->isVisible());
    const TParams& params = *window.state().params;
    // One column per variable of the loaded parameters.
    QCOMPARE(view->model()->columnCount(), params.variableCount());
    QVERIFY(view->model()->rowCount() > 2);
    // Kept so the test can show that storing an entry changes a record without adding one.
    const int records = view->model()->rowCount();

    // A double click on the second record opens data entry there; a value typed into the first field
    // and stored shows in the view.
    const QString before = cell(*view, 1, 0);
    // The typed value must differ from the current one, or an unchanged cell would pass. If the
    // cell shows "8", "7" is typed; otherwise "8" is typed.
    const QString typed = before == QStringLiteral("8") ? QStringLiteral("7") : QStringLiteral("8");
    QString shownRecord;
    // The handler runs when the next TInpDlg comes up modally. It records the shown record number,
    // replaces the edit's text and stores it with the Ok tool.
    m_guard.onNext<TInpDlg>([&](TInpDlg* dialog) {
      shownRecord = dialog->recordNumberLabel()->text();
      dialog->edit()->selectAll();
      QTest::keyClicks(dialog->edit(), typed);
      dialog->toolButton(TInpDlg::Tool::Ok)->click();
    });
    // The signal is emitted directly instead of simulating mouse clicks. Row index 1 is the second
    // record, which the dialog numbers from 1 as "2"; the column clicked (3) does not decide which
    // field receives the typed value.
    emit view->table()->doubleClicked(view->model()->index(1, 3));
    // allAnswered confirms that the announced dialog actually appeared and its handler ran.
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(shownRecord, QStringLiteral("2"));
    QCOMPARE(view->model()->rowCount(), records);
    QCOMPARE(cell(*view, 1, 0), typed);
    // The first record must not show the typed value, so the entry reached only the double-clicked
    // record.
    QCOMPARE(cell(*view, 0, 0) == typed, false);

    // Closing the window asks a question; every test announces the answer "Ja" before close so
    // that no modal box is left open.
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window.close();
  }

  void theStartPageShowsTheStudyAndItsLinksRunTheirCommands() {
    withSampleStudy();
    TMainForm window(environment());
    int beeps = 0;
    window.ui().setBeepHandler([&] { ++beeps; });
    window.show();
    TStartPage* page = window.startPage();
    QVERIFY(page);
    QVERIFY(page->isVisible());
    // The start page fills the whole viewport of the MDI area.
    QCOMPARE(page->geometry(), window.mdiArea()->viewport()->rect());
    // While the start page is up, the table window stays minimized.
    QVERIFY(window.tableWindow()->isMinimized());
    const QString text = page->browser()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("studie.dt1")), qPrintable(text));
    // The sample study: 300 records (counted by hand from its numbered lines), 11 variables.
    QVERIFY2(text.contains(QString::fromUtf8("Datensätze:\n300")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Variablen:\n11")), qPrintable(text));
    // The link keys are compared as an ordered list: exactly these five, in this order, for a
    // loaded study.
    QCOMPARE(page->linkKeys(),
             QStringList({"datenansicht", "dateneingabe", "auswertung", "import", "hilfe"}));

    page->activate(QStringLiteral("datenansicht"));
    QVERIFY(window.dataView());
    QVERIFY(window.dataViewWindow()->isVisible());

    bool entryOpened = false;
    m_guard.onNext<TInpDlg>([&](TInpDlg* dialog) {
      entryOpened = true;
      dialog->toolButton(TInpDlg::Tool::Ok)->click();
    });
    page->activate(QStringLiteral("dateneingabe"));
    QVERIFY(m_guard.allAnswered());
    QVERIFY(entryOpened);

    QString analysisTitle;
    m_guard.onNext<TAuswDlg>([&](TAuswDlg* dialog) {
      analysisTitle = dialog->windowTitle();
      dialog->reject();
    });
    page->activate(QStringLiteral("auswertung"));
    QVERIFY(m_guard.allAnswered());
    // The analysis link leaves command code 11 in the state even though its dialog is rejected.
    QCOMPARE(window.state().commandCode, 11);
    QVERIFY(!analysisTitle.isEmpty());

    // This link is followed by no dialog; only the command code it sets is checked.
    page->activate(QStringLiteral("import"));
    QCOMPARE(window.state().commandCode, 1620);

    page->activate(QStringLiteral("hilfe"));
    QVERIFY(window.helpWindow().isVisible());

    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window.close();
  }

  void recentFilesAreKeptAndOpenFromTheMenuAndTheStartPage() {
    withSampleStudy();
    const QString second = m_programDir->filePath(QStringLiteral("zweite.dt1"));
    QFile::copy(QStringLiteral(VELTRIX_SOURCE_DIR "/data/studie.dt1"), second);
    QFile::copy(QStringLiteral(VELTRIX_SOURCE_DIR "/data/studie.prm"),
                m_programDir->filePath(QStringLiteral("zweite.prm")));
    {
      // The inner scope destroys this window before veltrix.mru is read, so whatever it writes on
      // closing is on disk for the check that follows.
      TMainForm window(environment());
      window.show();
      // The file opened at the start is the first recent file.
      QAction* first = window.recentFileActions().at(0);
      QVERIFY(first->isVisible());
      QCOMPARE(first->text(), QStringLiteral("&1 studie.dt1"));
      // With only one file opened so far, the second recent entry stays hidden.
      QVERIFY(!window.recentFileActions().at(1)->isVisible());
      m_guard.answerNextMessageBox(QStringLiteral("Ja"));
      window.close();
    }
    // A second file written into the list by hand, as another run would have left it.
    QFile mru(m_programDir->filePath(QStringLiteral("veltrix.mru")));
    QVERIFY(mru.open(QIODevice::ReadOnly));
    const QByteArray kept = mru.readAll();
    mru.close();
    // Exactly one line: the first file's full path followed by CRLF.
    QCOMPARE(kept, (m_programDir->filePath(QStringLiteral("studie.dt1")) + "\r\n").toUtf8());
    // Appending keeps the existing first line, so the list now holds two files, oldest last.
    QVERIFY(mru.open(QIODevice::WriteOnly | QIODevice::Append));
    mru.write((second + "\r\n").toUtf8());
    mru.close();

    TMainForm window(environment());
    window.show();
    // Entries are numbered from 1 with an "&" mnemonic in front of the file name; the second line
    // of veltrix.mru becomes "&2 zweite.dt1".
    QCOMPARE(window.recentFileActions().at(1)->text(), QStringLiteral("&2 zweite.dt1"));
    window.recentFileActions().at(1)->trigger();
    // The state's current file and the window title both switch to the chosen entry.
    QCOMPARE(toQPath(window.state().currentFile), second);
    QCOMPARE(window.windowTitle(), QStringLiteral("KVT - zweite.dt1"));
    // Now the newest; the start page shows it.
    QCOMPARE(window.recentFileActions().at(0)->text(), QStringLiteral("&1 zweite.dt1"));
    QVERIFY(window.startPage()->browser()->toPlainText().contains(QStringLiteral("zweite.dt1")));
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window.close();
  }

  void withoutAStudyTheStartPageOffersTheWayIn() {
    TMainForm window(environment());
    window.show();
    TStartPage* page = window.startPage();
    QVERIFY(page);
    const QStringList keys = page->linkKeys();
    // Without a study, the first two links are open and new; the rest of the list is only checked
    // for help.
    QCOMPARE(keys.mid(0, 2), QStringList({"oeffnen", "neu"}));
    QVERIFY(keys.contains(QStringLiteral("hilfe")));
    // "Datei öffnen" runs the file selection (1100); cancelled here.
    QString title;
    // The file dialog is captured for its title and rejected, so no file gets opened.
    m_guard.onNext<QFileDialog>([&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      dialog->reject();
    });
    page->activate(QStringLiteral("oeffnen"));
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(title, QString::fromUtf8("Statistikdatei auswählen oder neu anlegen (neuer Dateiname)"));
    // The files opened before are listed: none yet.
    QVERIFY(!keys.contains(QStringLiteral("zuletzt0")));
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window.close();
  }

  void theResultsListShowsAnEarlierResultAgain() {
    withSampleStudy();
    TMainForm window(environment());
    window.show();
    // Each call announces a handler that fills entry 1 with the variable and entry 7 with "1" and
    // "2", refreshes the dialog and presses OK. Each setEntries must return an empty string. The
    // handler is announced before the analysis command is triggered, and the lambda checks that it
    // was answered.
    const auto analyse = [&](const char* variable) {
      m_guard.onNext<TAuswDlg>([variable](TAuswDlg* dialog) {
        QCOMPARE(dialog->model().setEntries(1, {variable}), std::string());
        QCOMPARE(dialog->model().setEntries(7, {"1", "2"}), std::string());
        dialog->refresh();
        dialog->buttons().ok->click();
      });
      window.action(MenuHandler::Analyse, 11)->trigger();
      QVERIFY(m_guard.allAnswered());
    };
    TResultsList* results = window.resultsList();
    QVERIFY(results);
    QCOMPARE(results->count(), 0);
    analyse("GROESSE");
    // The lines of table 1 are copied after each analysis so the first result can be recognised
    // when it is shown again.
    const std::vector<std::string> first = window.state().tables->table(1)->lines;
    analyse("GEWICHT");
    const std::vector<std::string> second = window.state().tables->table(1)->lines;
    QVERIFY(first != second);
    QCOMPARE(results->count(), 2);
    QVERIFY(results->isVisible());
    QVERIFY(results->list()->item(0)->text().contains(QStringLiteral("(Auswertung 11)")));
    // The newest result, at row 1, is the current one.
    QCOMPARE(results->list()->currentRow(), 1);

    // Choosing the first shows its tables again; the list does not grow.
    results->list()->setCurrentRow(0);
    // itemActivated is emitted directly, as a double click or Enter on the item would emit it.
    emit results->list()->itemActivated(results->list()->item(0));
    QCOMPARE(results->count(), 2);
    // Reactivating the first result restores its analysis code and its table lines, not the second
    // result's.
    QCOMPARE(window.state().tables->AnalysisCode, std::int16_t{11});
    QCOMPARE(window.state().tables->table(1)->lines, first);
    QVERIFY(window.tableForm()->shown());
    QVERIFY(window.tableWindow()->isMaximized());

    // "Drucken" asks for the shown table or all of them; "Alle" prints every tab of the result.
    const QString pdf = m_programDir->filePath(QStringLiteral("alle.pdf"));
    // The chooser sends every print to a PDF file in the program directory instead of a real
    // printer; returning true accepts the choice.
    window.setPrinterChooser([&](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return true;
    });
    // With automatic printing off, tables gather in the printer buffer until ResFF sends them out;
    // the bufferedTables checks below rely on this.
    window.state().printer->setAutoPrint(false);
    const int tabs = window.tableForm()->tabCount();
    QVERIFY(tabs > 1);
    QStringList offered;
    // The selection box is captured for the offered items; index 1 picks all tables of the result.
    m_guard.onNext<TSelBxDlg>([&](TSelBxDlg* list) {
      offered = list->displayedItems();
      list->choose(1);
      list->pressOk();
    });
    window.actionNamed("ResPrint")->trigger();
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(offered, QStringList({"Aktuelle Tabelle", "Alle Tabellen des Ergebnisses"}));
    // Printing every tab goes through the tabs and then returns to the one shown before.
    QCOMPARE(window.tableForm()->currentTab(), 0);  // the shown tab again
    window.actionNamed("ResFF")->trigger();         // the buffer goes to the printer
    QProcess pdftotext;
    // Runs the pdftotext tool with "-" as output, so the text of the PDF arrives on standard
    // output; the test waits up to 30 seconds for it.
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Every table is headed by the analysis title once.
    QCOMPARE(printed.count(QString::fromUtf8("Stat. Kenngrößen : GROESSE")), tabs);
    // Cancelled: nothing goes into the buffer.
    m_guard.onNext<TSelBxDlg>([](TSelBxDlg* list) { list->reject(); });
    window.actionNamed("ResPrint")->trigger();
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(window.state().printer->bufferedTables(), 0);
    // "Aktuelle Tabelle": one table.
    m_guard.onNext<TSelBxDlg>([](TSelBxDlg* list) {
      list->choose(0);
      list->pressOk();
    });
    window.actionNamed("ResPrint")->trigger();
    // Choice 0 buffers just the shown table; the following ResFF sends it to the printer chooser's
    // PDF again.
    QCOMPARE(window.state().printer->bufferedTables(), 1);
    window.actionNamed("ResFF")->trigger();

    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window.close();
  }

  void theHelpWindowOpensInFrontBesideTheMainWindow() {
    TMainForm window(environment());
    // Placing the window at the screen's left edge leaves room to its right for the help window.
    window.setGeometry(0, 0, 700, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The help window is opened through the main window's UI, which supplies the reporting
    // interface showTopic takes.
    window.helpWindow().showTopic(12000, window.ui());
    THelpWindow& help = window.helpWindow();
    QVERIFY(help.isVisible());
    QVERIFY(help.isWindow());
    // A window of the main window's: the window system keeps it in front of it.
    QVERIFY(help.windowHandle());
    // A transient parent on the native window is what lets the window system keep the help window
    // above the main window.
    QCOMPARE(help.windowHandle()->transientParent(), window.windowHandle());
    // Beside it: to its right where the screen has room, as high as it.
    const QRect main = window.frameGeometry();
    // Compared against the frame geometry, so the help window must start to the right of the main
    // window's frame, top edges aligned.
    QVERIFY2(help.geometry().left() > main.left(), "not over the main window's left part");
    QCOMPARE(help.geometry().top(), main.top());
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window.close();
  }

  void commandThirteenHundredOpensTheEntryCheckEditor() {
    withSampleStudy();
    TMainForm window(environment());
    window.show();
    int rows = 0;
    m_guard.onNext<TEntryCheckDlg>([&](TEntryCheckDlg* dialog) {
      // The row count is read while the dialog is open; the dialog is then rejected so nothing is
      // changed.
      rows = dialog->table()->rowCount();
      dialog->reject();
    });
    window.action(MenuHandler::Datei, 1300)->trigger();
    QVERIFY(m_guard.allAnswered());
    // The editor holds one row per variable of the loaded parameters.
    QCOMPARE(rows, window.state().params->variableCount());
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window.close();
  }

  void withoutAFileTheDataViewIsRefused() {
    TMainForm window(environment());
    window.show();
    QString text;
    // The message box text is captured through the pointer; without a study the box must carry
    // some text and be answered with "OK".
    m_guard.answerNextMessageBox(QStringLiteral("OK"), &text);
    window.actionNamed("DataView")->trigger();
    QVERIFY(m_guard.allAnswered());
    QVERIFY(!text.isEmpty());
    // No data view is created when the command is refused.
    QVERIFY(!window.dataView());
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window.close();
  }
};

QTEST_MAIN(FirstStepsTest)
#include "first_steps_test.moc"

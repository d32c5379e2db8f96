/*
 * Drives the main window through its menus, its result tool buttons and its document windows, and
 * checks the texts, sheets, files and printouts that come out. A test test::ModalGuard answers
 * each modal dialog and message box. A test queues the answer with onNext or answerNextMessageBox
 * before the trigger, because the trigger blocks until the dialog closes. Each test gets a fresh
 * temporary program directory from init. Tests that need data copy the sample study there and name
 * it in veltrix.fil before the window is built, so the window starts with it open. Most tests end
 * by answering "Ja" to the close confirmation, and cleanup checks that no queued answer was left
 * over.
 */
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

#include "app/analysis/selection_dialog.h"
#include "app/directtests/error_levels_dialog.h"
#include "app/directtests/value_dialogs.h"
#include "app/groups/group_management_dialog.h"
#include "app/output/copy_file_dialog.h"
#include "app/output/qt_print_sink.h"
#include "app/output/table_window.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_text.h"
#include "app/shell/qt_ui.h"
#include "app/shell/select_box_dialog.h"
#include "core/base/win1252.h"
#include "core/datafile/params.h"
#include "core/output/print_manager.h"
#include "core/output/table_layout.h"
#include "core/shell/global_state.h"
#include "core/shell/menu_table.h"
#include "tests/app/modal_guard.h"

using namespace veltrix;

namespace {

// The source tree, for the bundled sample study.
QString sourceRoot() {
  // VELTRIX_SOURCE_DIR is a preprocessor definition supplied by the build. Callers append "/data/"
  // to the result.
  return QStringLiteral(VELTRIX_SOURCE_DIR);
}

}  // namespace

// QtTest runs each private slot as one test and calls init before it and cleanup after it.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // A program directory of its own for every test: companion files and work files land there.
  std::unique_ptr<QTemporaryDir> m_programDir;
  // Shared by all tests. It holds the queued dialog handlers and message box answers, so cleanup
  // must find it empty after each test.
  test::ModalGuard m_guard;
  // Counts calls to the beep handler installed by makeWindow. init resets it to 0 for each test.
  int m_beeps = 0;

  // Fixed startup values keep runs reproducible. Because the executable path lies in the temporary
  // directory, companion files are looked up there: veltrix.fil is read and veltrix.sys is written
  // next to it.
  StartupEnvironment environment() const {
    StartupEnvironment env;
    env.executablePath = fromQPath(m_programDir->filePath(QStringLiteral("veltrix")));
    env.screenWidth = 1280;
    env.screenHeight = 800;
    env.randomSeed = 11;
    env.millisecondsOfDay = 1000;
    return env;
  }
  // The beep handler is installed after construction, so only beeps raised after the constructor
  // returns are counted in m_beeps.
  std::unique_ptr<TMainForm> makeWindow() {
    auto window = std::make_unique<TMainForm>(environment());
    window->ui().setBeepHandler([this] { ++m_beeps; });
    return window;
  }
  // Copies the sample study into the program directory and names it as the last file.
  QString withSampleStudy() {
    // The copy results are not checked. A missing sample file only shows up later, as failing
    // assertions on the loaded study.
    for (const char* name : {"studie.dt1", "studie.prm"})
      QFile::copy(sourceRoot() + "/data/" + name, m_programDir->filePath(QString::fromLatin1(name)));
    const QString file = m_programDir->filePath(QStringLiteral("studie.dt1"));
    // The path is written as UTF-8 with a CRLF line end. The QFile closes when the function
    // returns, so the contents are flushed before the caller builds the window that reads them.
    QFile fil(m_programDir->filePath(QStringLiteral("veltrix.fil")));
    fil.open(QIODevice::WriteOnly);
    fil.write((file + "\r\n").toUtf8());
    return file;
  }

 private slots:
  void init() {
    // Replacing the pointer destroys the previous QTemporaryDir, which removes that test's
    // directory with everything the window wrote into it.
    m_programDir = std::make_unique<QTemporaryDir>();
    m_beeps = 0;
  }
  // Fails the test if a queued answer was never consumed or a dialog appeared unanswered.
  void cleanup() { m_guard.verifyClean(); }

  // Walks the menu table and looks up each Command or Check entry. Entries with a nonzero code are
  // found by handler and code, the others by name. Each must carry the table's caption and hint as
  // its text and status tip.
  void menuBarHasEveryEntryWithCaptionHintAndCode() {
    auto window = makeWindow();
    QStringList top;
    for (QAction* a : window->menuBar()->actions()) top << a->text();
    // Top-level captions keep their "&" mnemonic markers, so the comparison includes them.
    QCOMPARE(top, QStringList({"&Datei", "&Auswerten", "&Gruppen/Klassen", "&Struktur", "&Option",
                               "&Tests direkt", "A&usgabe", "&Fenster", "&Hilfe"}));
    int coded = 0;
    for (const MenuItem& item : MainMenuItems()) {
      // Other kinds of table entries have no action of their own to look up.
      if (item.kind != MenuItemKind::Command && item.kind != MenuItemKind::Check) continue;
      QAction* action =
          item.code != 0 ? window->action(item.handler, item.code) : window->actionNamed(item.name);
      // The caption in the failure message tells which entry has no action.
      QVERIFY2(action, qPrintable(toQString(item.caption)));
      QCOMPARE(action->text(), toQString(item.caption));
      QCOMPARE(action->statusTip(), toQString(item.hint));
      if (item.code != 0) ++coded;
    }
    // Hand count of the coded entries: file 21, analyses 25, groups/structure/options 7, direct tests 19,
    // help 3.
    QCOMPARE(coded, 75);
    // fromUtf8 is needed because the expected caption holds an umlaut.
    QCOMPARE(window->action(MenuHandler::Open, 1100)->text(), QString::fromUtf8("&Auswählen"));
    QCOMPARE(window->action(MenuHandler::Exit, 1900)->shortcut(), QKeySequence(QStringLiteral("Alt+X")));
  }

  void startsWithoutAFileAndRefusesFileCommands() {
    auto window = makeWindow();
    window->show();
    // Without a file the title is just "KVT". With the sample study it gets " - studie.dt1"
    // appended.
    QCOMPARE(window->windowTitle(), QStringLiteral("KVT"));
    QVERIFY2(window->action(MenuHandler::Struct, 4040)->isEnabled(), "no data: the rebuild is offered");

    QString text;
    // The answer is queued before the trigger because the box is modal. The box's message text is
    // copied into text.
    m_guard.answerNextMessageBox(QStringLiteral("OK"), &text);
    window->action(MenuHandler::Datei, 1500)->trigger();
    QCOMPARE(text, QString::fromUtf8("Keine Datei ausgewählt"));
    // The refused command both shows the box and beeps once.
    QCOMPARE(m_beeps, 1);

    window->action(MenuHandler::Datei, 1610)->trigger();  // import: no owner, only the beep
    QCOMPARE(m_beeps, 2);
    // The import refusal raised no box, so the single queued answer was the only one used.
    QVERIFY(m_guard.allAnswered());
    window->ui().flags().ready = true;
    // Closing is tried twice. A "Nein" answer must leave the window visible, and a "Ja" answer
    // hides it.
    m_guard.answerNextMessageBox(QStringLiteral("Nein"));
    window->close();  // "Beenden?" answered No
    QVERIFY(window->isVisible());
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window->close();
    QVERIFY(!window->isVisible());
  }

  void directTestsShowTheirSheetAndTheTestButtonRepeatsThem() {
    auto window = makeWindow();
    window->show();
    // Both direct tests are enabled although no statistics file is open.
    QVERIFY2(window->action(MenuHandler::DirTest, 5020)->isEnabled(), "the calculators are active");
    QVERIFY(window->action(MenuHandler::DirTest, 5050)->isEnabled());

    // McNemar needs no statistics file: type the four-fold table and confirm.
    const QStringList typed{"10", "15", "5", "20"};
    // The handler runs inside the modal loop of the next TValueFieldsDlg. Clicking OK ends that
    // loop and lets trigger return.
    m_guard.onNext<TValueFieldsDlg>([&typed](TValueFieldsDlg* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("McNemar-Test"));
      // The title alone does not prove the layout, so the concrete dialog class is checked too.
      QVERIFY2(dynamic_cast<TDlg2x2*>(dialog), "the four-fold table's dialog");
      // The typed values go into fields 0 to 3 in the order of the typed list. The repeat below
      // expects them back in the same order.
      for (int i = 0; i < 4; ++i) dialog->field(i)->setText(typed[i]);
      dialog->okButton()->click();
    });
    window->action(MenuHandler::DirTest, 5050)->trigger();
    QVERIFY(m_guard.allAnswered());
    QVERIFY(window->tableForm()->shown());
    // Sheets are numbered from 1, so table(1) is the first tab of the result.
    const TSTab* sheet = window->state().tables->table(1);
    QVERIFY(sheet);
    // (15 - 5 - 1)^2 / 21 = 3.857; its tail, worked out from the chi-square series, 0.0495.
    QVERIFY(std::find(sheet->lines.begin(), sheet->lines.end(),
                      utf8ToWin1252("Testgröße :  3.857    p = 0.0495  (1 d.f.)")) != sheet->lines.end());
    QVERIFY2(window->toolButton(ResultTool::Test)->isVisible(), "the sheet offers the test button");

    // The test button opens the dialog again with the inputs of the run.
    QStringList shown;
    // The second handler only reads the four fields and cancels, so the run is not repeated.
    m_guard.onNext<TValueFieldsDlg>([&shown](TValueFieldsDlg* dialog) {
      for (int i = 0; i < 4; ++i) shown << dialog->field(i)->text();
      dialog->cancelButton()->click();
    });
    window->toolButton(ResultTool::Test)->click();
    QVERIFY(m_guard.allAnswered());
    // The reopened dialog is preset with exactly the four values typed for the run.
    QCOMPARE(shown, typed);
    QVERIFY2(window->state().tables->table(1), "cancelling the repeat keeps the sheet");

    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window->close();
  }

  void theAnalysisMenuRunsTheSelectionAndShowsTheTables() {
    withSampleStudy();
    auto window = makeWindow();
    window->show();
    // The study is loaded, yet these two entries stay disabled, each for the reason given in its
    // message.
    QVERIFY2(!window->action(MenuHandler::Analyse, 52)->isEnabled(),
             "an analysis without result is inactive");
    QVERIFY2(!window->action(MenuHandler::Analyse, 131)->isEnabled(),
             "an analysis without descriptor is inactive");
    for (int code : {11, 21, 51, 61, 101, 102, 104})
      QVERIFY(window->action(MenuHandler::Analyse, code)->isEnabled());

    // GROESSE for the two therapy groups, typed into the boxes as the batch would; the dialog's own
    // clicks are tested with the dialog.
    m_guard.onNext<TAuswDlg>([](TAuswDlg* dialog) {
      QCOMPARE(dialog->windowTitle(),
               QString::fromUtf8("Stat. Kenngrößen: Eine Variable für mehrere Gruppen"));
      // setEntries fills a box of the dialog's model directly. The test expects an empty string
      // back as the sign the entries were taken.
      QCOMPARE(dialog->model().setEntries(1, {"GROESSE"}), std::string());
      QCOMPARE(dialog->model().setEntries(7, {"1", "2"}), std::string());
      // refresh is called after the model was changed behind the dialog and before OK is clicked.
      dialog->refresh();
      dialog->buttons().ok->click();
    });
    window->action(MenuHandler::Analyse, 11)->trigger();
    QVERIFY(m_guard.allAnswered());
    QVERIFY(window->tableForm()->shown());
    // The result keeps the code of the menu entry that produced it, together with its help topic.
    QCOMPARE(window->state().tables->AnalysisCode, std::int16_t{11});
    QCOMPARE(window->state().tables->HelpTopic, 111);
    // Sheet 8 exists only when the groups were tested, so a null pointer here means no test ran.
    const TSTab* test = window->state().tables->table(8);
    QVERIFY2(test, "two groups of more than three values are tested");
    // The rank sum of the standard therapy's 140 heights among 292, worked out from the sample data
    // with mid-ranks: 20915.5, tie-corrected normal approximation p = 0.2868.
    QVERIFY2(!test->lines.empty() &&
                 test->lines[0].rfind("A-B: Wilcoxon-Test: TG = 20915.50    p = 0.2868", 0) == 0,
             test->lines.empty() ? "no line" : test->lines[0].c_str());

    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window->close();
  }

  void theTestButtonOfAKaplanMeierResultTestsAtATimePoint() {
    withSampleStudy();
    auto window = makeWindow();
    window->show();
    QVERIFY(window->action(MenuHandler::Analyse, 41)->isEnabled());
    QVERIFY(window->action(MenuHandler::Analyse, 42)->isEnabled());
    m_guard.onNext<TAuswDlg>([](TAuswDlg* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Kaplan-Meier-Methode"));
      QCOMPARE(dialog->model().setEntries(1, {"FUPTAGE"}), std::string());
      QCOMPARE(dialog->model().setEntries(3, {"EREIGNIS"}), std::string());
      QCOMPARE(dialog->model().setEntries(7, {"1", "2"}), std::string());
      dialog->refresh();
      dialog->buttons().ok->click();
    });
    window->action(MenuHandler::Analyse, 41)->trigger();
    QVERIFY(m_guard.allAnswered());
    // Two group sheets and the overall test make up the result before the test button is used.
    QCOMPARE(window->tableForm()->tabCaptions(), QStringList({"Standard", "Neu", "Test Gesamt"}));
    QCOMPARE(window->state().tables->HelpTopic, 411);
    QVERIFY2(window->toolButton(ResultTool::Test)->isVisible(), "the result offers the test at a time point");

    // The test button asks for the time point; up to day 365 (R's survdiff on the times censored
    // there): 26 and 18 events against 20.762 and 23.238 expected.
    QString caption;
    // The handler records the dialog title and enters day 365 as the time point.
    m_guard.onNext<TValueFieldsDlg>([&caption](TValueFieldsDlg* dialog) {
      caption = dialog->windowTitle();
      dialog->field(0)->setText(QStringLiteral("365"));
      dialog->okButton()->click();
    });
    window->toolButton(ResultTool::Test)->click();
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(caption, QStringLiteral("Log-Rank-Test"));
    // The test at a time point is added as a fourth tab, "Zus. Test", which is why it is read as
    // table(4).
    QCOMPARE(window->tableForm()->tabCaptions(),
             QStringList({"Standard", "Neu", "Test Gesamt", "Zus. Test"}));
    const TSTab* test = window->state().tables->table(4);
    QVERIFY(test);
    QCOMPARE(QString::fromLatin1(test->lines[1].c_str()).trimmed(),
             QStringLiteral("Standard            26      20.762"));
    QCOMPARE(window->tableForm()->leftTitleText().contains(QStringLiteral("Zeitpunkt :365")), true);

    // Again through the menu: the preset is the last time point, and the sheet is replaced.
    QString preset;
    // The menu route, the named action ResTest, opens the same dialog preset with the last time
    // point. Entering 730 replaces the fourth sheet, so there are still four tabs.
    m_guard.onNext<TValueFieldsDlg>([&preset](TValueFieldsDlg* dialog) {
      preset = dialog->field(0)->text();
      dialog->field(0)->setText(QStringLiteral("730"));
      dialog->okButton()->click();
    });
    window->actionNamed("ResTest")->trigger();
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(preset, QStringLiteral("365"));
    QCOMPARE(window->tableForm()->tabCaptions().size(), 4);

    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window->close();
  }

  // The extra buttons of the multivariate results: a reduction chosen in the list and undone, then a
  // factor analysis rerun with two factors after new limits. The numbers are those of the batch
  // protocols (checked against R there).
  void theExtraButtonsRerunTheMultivariateAnalyses() {
    withSampleStudy();
    auto window = makeWindow();
    window->show();
    m_guard.onNext<TAuswDlg>([](TAuswDlg* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Mehrdimensionale Varianzanalyse"));
      // Three variables and the two therapy groups for the multivariate analysis of variance.
      QCOMPARE(dialog->model().setEntries(1, {"ALTER", "GEWICHT", "GROESSE"}), std::string());
      QCOMPARE(dialog->model().setEntries(7, {"1", "2"}), std::string());
      dialog->refresh();
      dialog->buttons().ok->click();
    });
    window->action(MenuHandler::Analyse, 102)->trigger();
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(window->tableForm()->tabCaptions(),
             QStringList({"Kov.Matrix", "MW-Vektoren", "Analyse", "Paarw.Vgl.", "Hinweis"}));
    // Only the reduction button is offered on the first result.
    auto buttons = window->tableForm()->visibleButtons();
    QCOMPARE(buttons.size(), std::size_t{1});
    QCOMPARE(buttons[0].caption, QStringLiteral("Var.-Red."));
    QStringList offered;
    // choose(1) is zero-based, so from ALTER, GEWICHT, GROESSE it picks GEWICHT. The analysis
    // sheet then reports GEWICHT as excluded.
    m_guard.onNext<TSelBxDlg>([&offered](TSelBxDlg* dialog) {
      offered = dialog->displayedItems();
      dialog->choose(1);
      dialog->pressOk();
    });
    // clickButton reports as a bool whether a button at that index was clicked.
    QVERIFY(window->tableForm()->clickButton(0));
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(offered, QStringList({"ALTER", "GEWICHT", "GROESSE"}));
    buttons = window->tableForm()->visibleButtons();
    // After a reduction a second button appears that undoes it.
    QCOMPARE(buttons.size(), std::size_t{2});
    QCOMPARE(buttons[1].caption, QString::fromUtf8("Red. zurück"));
    // Reads line n of sheet 3, the "Analyse" tab, decoded as Latin-1 and trimmed. The window is
    // captured by reference, so each call reads the current sheet after every rerun.
    const auto analysisLine = [&window](int line) {
      return QString::fromLatin1(
                 window->state().tables->table(3)->lines[static_cast<std::size_t>(line)].c_str())
          .trimmed();
    };
    QCOMPARE(analysisLine(1), QStringLiteral("Durch Reduktion ausgeschlossen: GEWICHT"));
    // Undoing the reduction removes the undo button again. The analysis line shows all three
    // variables with (3, 280) degrees of freedom.
    QVERIFY(window->tableForm()->clickButton(1));
    QCOMPARE(window->tableForm()->visibleButtons().size(), std::size_t{1});
    QVERIFY(analysisLine(3).contains(QStringLiteral(":  0.207    p = 0.8903  (3, 280 d.f.)")));

    m_guard.onNext<TAuswDlg>([](TAuswDlg* dialog) {
      // Four variables and group entry "0" feed the factor analysis of menu code 104.
      QCOMPARE(dialog->model().setEntries(1, {"ALTER", "GEWICHT", "GROESSE", "FUPTAGE"}), std::string());
      QCOMPARE(dialog->model().setEntries(7, {"0"}), std::string());
      dialog->refresh();
      dialog->buttons().ok->click();
    });
    window->action(MenuHandler::Analyse, 104)->trigger();
    QVERIFY(m_guard.allAnswered());
    buttons = window->tableForm()->visibleButtons();
    QCOMPARE(buttons.size(), std::size_t{2});
    QCOMPARE(buttons[0].caption, QStringLiteral("Start FA"));
    QCOMPARE(buttons[1].caption, QStringLiteral("Grenzen"));
    QStringList limits;
    // The limits dialog shows its title and the two presets of 0.02, and both are set to 0.001
    // before OK.
    m_guard.onNext<TValueFieldsDlg>([&limits](TValueFieldsDlg* dialog) {
      limits = {dialog->windowTitle(), dialog->field(0)->text(), dialog->field(1)->text()};
      dialog->field(0)->setText(QStringLiteral("0.001"));
      dialog->field(1)->setText(QStringLiteral("0.001"));
      dialog->okButton()->click();
    });
    // The "Grenzen" button sits at index 1, after "Start FA".
    QVERIFY(window->tableForm()->clickButton(1));
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(limits, QStringList({QString::fromUtf8("Abbruchgrenzen für Varimaxrotation"), "0.02", "0.02"}));
    QString preset;
    // "Start FA" asks for the number of factors. Its preset is only recorded and then accepted.
    m_guard.onNext<TValueFieldsDlg>([&preset](TValueFieldsDlg* dialog) {
      preset = dialog->field(0)->text();
      dialog->okButton()->click();
    });
    QVERIFY(window->tableForm()->clickButton(0));
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(preset, QStringLiteral("2"));  // two eigenvalues above 0.998
    QCOMPARE(window->tableForm()->tabCaptions(), QStringList({"Korr.Mat.", "Eigenw.", "Faktoren", "Kum.Komm.",
                                                              "Restkorr.", "Protokoll", "Hinweis"}));
    // Sheet 6 is the "Protokoll" tab. Its heading shows that the rerun used the new limit of
    // 0.001.
    const std::string heading = window->state().tables->table(6)->lines[0];
    QVERIFY2(heading.find("Limit : 0.001 ,") != std::string::npos, heading.c_str());

    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window->close();
  }

  void theSignificanceSettingsAreSavedAndTakenIntoTheTests() {
    withSampleStudy();
    auto window = makeWindow();
    window->show();
    // One-sided testing before the dialog changes it.
    QCOMPARE(window->state().significance.sides, 1);
    m_guard.onNext<TErrLvlDlg>([](TErrLvlDlg* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Irrtumswahrscheinlichkeiten, Faktoren, Quantile"));
      QCOMPARE(dialog->field(0)->text(), QStringLiteral("0.05"));
      dialog->field(0)->setText(QStringLiteral("0.5"));  // clamped to 0.25
      dialog->twoSidedButton()->click();
      dialog->okButton()->click();
    });
    window->action(MenuHandler::ErrLevel, 6020)->trigger();
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(window->state().significance.sides, 2);
    // The legend shows the error level of 0.25 that remained after the clamp.
    QCOMPARE(window->state().significance.legend, std::string("+:p<0.25  x:p<0.01"));
    // A fresh TParams reads studie.prm back from disk, which proves the new setting was written to
    // the file and not only held in memory.
    TParams reread(window->ui());
    QCOMPARE(reread.read(fromQPath(m_programDir->filePath(QStringLiteral("studie.prm")))),
             ParamsReadStatus::Ok);
    QCOMPARE(reread.settings().testKind, 2);
    QVERIFY(QFile::exists(m_programDir->filePath(QStringLiteral("studie.prb"))));

    // A direct test now reports two-sided p-values.
    m_guard.onNext<TValueFieldsDlg>([](TValueFieldsDlg* dialog) {
      // The 2x3 dialog takes two samples of three values, filled in field order.
      QVERIFY2(dynamic_cast<TDlg2x3*>(dialog), "two samples with three values each");
      const char* values[] = {"10", "1", "10", "12", "3", "10"};
      for (int i = 0; i < 6; ++i) dialog->field(i)->setText(QString::fromLatin1(values[i]));
      dialog->okButton()->click();
    });
    window->action(MenuHandler::DirTest, 5010)->trigger();
    const TSTab* sheet = window->state().tables->table(1);
    QVERIFY(sheet);
    // With the two-sided setting the line carries "zweis." and its p-value. Sheet lines are
    // Windows-1252 again.
    QVERIFY(std::find(sheet->lines.begin(), sheet->lines.end(),
                      utf8ToWin1252("  Testgröße :  2.000    p = 0.0708 ,  zweis.  (11 d.f.)")) !=
            sheet->lines.end());

    // A calculator uses the same dialogs: a field per value with its check, and the help button.
    // R: qt(0.975, 10) = 2.228139.
    QString refusal;
    // this is captured so the refusal box can be queued inside the handler, right before the OK
    // click that raises it.
    m_guard.onNext<TValueFieldsDlg>([this, &refusal](TValueFieldsDlg* dialog) {
      QCOMPARE(dialog->fieldCount(), 3);
      QVERIFY(dialog->helpButton()->isVisible());
      // A zero in field 0 is refused. The box text names the field ("Freiheitsgrade:"), the dialog
      // stays open and focus returns to that field.
      dialog->field(0)->setText(QStringLiteral("0"));
      // Field 1 keeps its preset, and only fields 0 and 2 are typed.
      dialog->field(2)->setText(QStringLiteral("0.975"));
      m_guard.answerNextMessageBox(QStringLiteral("OK"), &refusal);
      dialog->okButton()->click();
      QVERIFY2(dialog->isVisible(), "a refused field keeps the dialog open");
      QCOMPARE(dialog->focusWidget(), dialog->field(0));
      dialog->field(0)->setText(QStringLiteral("10"));
      dialog->okButton()->click();
    });
    window->action(MenuHandler::DirTest, 5220)->trigger();
    QVERIFY(m_guard.allAnswered());
    QVERIFY2(refusal.contains(QStringLiteral("Freiheitsgrade:")), qPrintable(refusal));
    sheet = window->state().tables->table(1);
    QVERIFY(sheet);
    // qt(0.975, 10) = 2.228139 rounded to five decimals is 2.22814. Any line of the sheet may hold
    // it.
    QVERIFY(std::any_of(sheet->lines.begin(), sheet->lines.end(),
                        [](const std::string& line) { return line.find("2.22814") != std::string::npos; }));
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window->close();
  }

  void theGroupsCommandOpensTheDialogOnTheFilesGroups() {
    withSampleStudy();
    auto window = makeWindow();
    window->show();
    QString line;
    m_guard.onNext<TGrKlDlg>([&line](TGrKlDlg* dialog) {
      // Row 1 of the list is compared with group 1 of the loaded parameters, so the dialog shows
      // the file's own groups.
      line = dialog->list()->item(1)->text();
      dialog->closeButton()->click();
    });
    window->action(MenuHandler::Grp, 3000)->trigger();
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(line, toQString(window->state().params->groupText(1)));
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window->close();
  }

  void reopensTheSampleStudy() {
    withSampleStudy();
    auto window = makeWindow();
    window->show();
    QCOMPARE(window->windowTitle(), QStringLiteral("KVT - studie.dt1"));
    QVERIFY2(!window->action(MenuHandler::Struct, 4040)->isEnabled(), "the file holds data");
    // The sample study has 11 variables, the same 11 names the structure printout is checked for.
    QCOMPARE(window->state().params->variableCount(), 11);
    QCOMPARE(window->tableWindow()->windowTitle(), QStringLiteral("Tabellen"));
    QCOMPARE(window->graphWindow()->windowTitle(), QStringLiteral("Graphik"));
    // At start the table window is minimised. After a structure listing it is maximised.
    QVERIFY(window->tableWindow()->isMinimized());
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window->close();
    // Closing writes veltrix.sys into the program directory, next to the executable path from
    // environment().
    QVERIFY(QFile::exists(m_programDir->filePath(QStringLiteral("veltrix.sys"))));
  }

  void structureListingIsShownAndPrintsToPdf() {
    withSampleStudy();
    auto window = makeWindow();
    window->show();
    window->action(MenuHandler::Struct, 4060)->trigger();
    TTabForm* form = window->tableForm();
    QVERIFY(form->shown());
    QCOMPARE(form->tabCaptions(), QStringList({"Datensatz"}));
    QCOMPARE(form->leftTitleText().trimmed(), QStringLiteral("STRUKTUR DATENSATZ"));
    // Cell (2, 1) of the grid holds the first variable's line of the listing.
    QCOMPARE(form->gridCellText(2, 1).trimmed(), QStringLiteral("PATNR            1.5"));
    QVERIFY(window->tableWindow()->isMaximized());
    QCOMPARE(window->helpButtonNumber(), 40600);

    const QString pdf = m_programDir->filePath(QStringLiteral("struktur.pdf"));
    {
      // The sink lives in its own block, so it is destroyed before pdftotext reads the file.
      // finish reports whether the PDF was completed.
      QtPrintSink sink(pdf);
      QVERIFY(window->printTable(sink));
      QVERIFY(sink.finish());
    }
    // This needs the external pdftotext tool on the PATH. -layout keeps the header on one line for
    // the page-number check, and the wait is capped at 30 seconds.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("--- studie.dt1-")), qPrintable(text.left(300)));
    // The page number " - 1 - " ends the header line (pdftotext may drop the blanks).
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("-\\s*1\\s*-\\s*\\n"))),
             qPrintable(text.left(400)));
    QVERIFY(text.contains(QStringLiteral("STRUKTUR DATENSATZ")));
    for (const char* name : {"PATNR", "GESCHL", "ALTER", "GEWICHT", "GROESSE", "THERAPIE", "DIAGNOSE>",
                             "AUFNAHME>", "ENTLASS>", "FUPTAGE", "EREIGNIS"})
      QVERIFY2(text.contains(QString::fromLatin1(name)), name);

    // "&Speichern": the protocol file studie3.txt next to the statistics file, as CSV with ",".
    m_guard.onNext<TSCopyDlg>([](TSCopyDlg* dialog) {
      // Row 3 of the copy dialog's list is the target studie3.txt. CSV mode with "," as separator
      // joins the listing's columns.
      dialog->list()->setCurrentRow(3);
      dialog->csvSwitch()->setChecked(true);
      dialog->separatorField()->setText(QStringLiteral(","));
      dialog->accept();
    });
    window->actionNamed("ResSave")->trigger();
    QFile protocol(m_programDir->filePath(QStringLiteral("studie3.txt")));
    QVERIFY(protocol.open(QIODevice::ReadOnly));
    const QByteArray saved = protocol.readAll();
    // The saved record ends in CRLF, and its three columns are joined by the chosen comma.
    QVERIFY2(saved.contains("\r\nPATNR            1.5,GROESSE         19.3,ENTLASS>        61.10\r\n"),
             saved.constData());
    window->actionNamed("ResSave")->trigger();  // the second save appends without asking again
    // seek(0) rereads the whole file through the open handle. Two headings prove the second save
    // appended rather than overwrote.
    protocol.seek(0);
    QCOMPARE(protocol.readAll().count("STRUKTUR DATENSATZ"), 2);

    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window->close();
  }

  void printedTablesWaitInThePrinterBufferUntilTheFormFeed() {
    withSampleStudy();
    auto window = makeWindow();
    window->show();
    const QString pdf = m_programDir->filePath(QStringLiteral("puffer.pdf"));
    int asked = 0;
    // Stands in for the printer dialog. It counts each request, sends the output to a PDF, and
    // returns true to accept.
    window->setPrinterChooser([&](QPrinter& printer) {
      ++asked;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return true;
    });
    // With automatic printing off, ResPrint only adds the current table to the buffer.
    window->state().printer->setAutoPrint(false);
    window->action(MenuHandler::Struct, 4060)->trigger();
    window->actionNamed("ResPrint")->trigger();
    window->actionNamed("ResPrint")->trigger();
    QCOMPARE(window->state().printer->bufferedTables(), 2);
    QCOMPARE(asked, 0);  // nothing printed yet, so no printer was asked for
    QVERIFY(!QFile::exists(pdf));

    window->actionNamed("ResFF")->trigger();  // "&Blattvorschub" prints the buffer
    QCOMPARE(window->state().printer->bufferedTables(), 0);
    // Emptying the buffer asks for the printer once, for both tables.
    QCOMPARE(asked, 1);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(30000));
    // Both buffered tables reach the PDF, so the heading appears twice.
    QCOMPARE(QString::fromUtf8(pdftotext.readAllStandardOutput()).count(QStringLiteral("STRUKTUR DATENSATZ")),
             2);

    QString text;
    // A second form feed finds the buffer empty and only shows this message.
    m_guard.answerNextMessageBox(QStringLiteral("OK"), &text);
    window->actionNamed("ResFF")->trigger();
    QCOMPARE(text, QStringLiteral("Druckerpuffer ist leer!"));

    // With the automatic switch on, a printed table goes out at once.
    QFile::remove(pdf);
    // With automatic printing on, ResPrint writes the PDF at once, reusing the printer already
    // chosen.
    window->state().printer->setAutoPrint(true);
    window->actionNamed("ResPrint")->trigger();
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(asked, 1);  // the printer is chosen once per run

    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window->close();
  }

  void resultToolsFollowTheirFlags() {
    auto window = makeWindow();
    window->show();
    // No result is shown yet, so the panel is hidden and printing is disabled.
    QVERIFY(!window->resultToolPanel()->isVisible());
    QVERIFY(!window->actionNamed("ResPrint")->isEnabled());

    // The flag string's effect is checked through the actions and tool buttons below.
    window->showResultTools("10011");
    QVERIFY(window->resultToolPanel()->isVisible());
    QVERIFY(window->actionNamed("ResPrint")->isEnabled());
    QVERIFY(window->actionNamed("ResSave")->isEnabled());
    QVERIFY(window->actionNamed("ResGrf")->isVisible());
    QVERIFY(!window->actionNamed("ResEdit")->isVisible());
    QVERIFY(window->actionNamed("ResETab")->isVisible());
    QVERIFY(window->toolButton(ResultTool::Switch)->isVisibleTo(window->resultToolPanel()));
    QVERIFY(!window->toolButton(ResultTool::Test)->isVisibleTo(window->resultToolPanel()));
    // 6 * (26 + 4) + 8 = 188 pixels of panel width for these flags.
    QCOMPARE(window->resultToolPanel()->width(), 6 * (26 + 4) + 8);

    // Resetting the result windows hides the panel and its extra actions again.
    window->resetResultWindows();
    QVERIFY(!window->resultToolPanel()->isVisible());
    QVERIFY(!window->actionNamed("ResGrf")->isVisible());
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window->close();
  }

  void helpButtonFollowsTheActiveDocumentWindow() {
    auto window = makeWindow();
    window->show();
    // With both document windows minimised the help button gives 90000.
    QCOMPARE(window->helpButtonNumber(), 90000);
    window->tableWindow()->showNormal();
    window->mdiArea()->setActiveSubWindow(window->tableWindow());
    // An active table window in normal state switches the help button to 100000.
    QCOMPARE(window->helpButtonNumber(), 100000);
    window->mdiArea()->setActiveSubWindow(window->graphWindow());
    window->graphWindow()->showMinimized();
    QCOMPARE(window->helpButtonNumber(), 90000);  // a minimised graph window does not count
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window->close();
  }

  void windowMenuArrangesTheDocumentWindows() {
    auto window = makeWindow();
    window->show();
    // The triggers must not fail when no window is open to arrange.
    window->actionNamed("TileHorz")->trigger();  // both minimised: nothing to tile
    window->tableWindow()->showNormal();
    window->graphWindow()->showNormal();
    window->actionNamed("TileVert")->trigger();
    // Vertical tiling puts the windows side by side at the same top, with the table window on the
    // left.
    QCOMPARE(window->tableWindow()->geometry().top(), window->graphWindow()->geometry().top());
    QVERIFY(window->tableWindow()->geometry().left() < window->graphWindow()->geometry().left());
    window->actionNamed("TileHorz")->trigger();
    // Horizontal tiling stacks them, with the table window above.
    QVERIFY(window->tableWindow()->geometry().top() < window->graphWindow()->geometry().top());
    window->actionNamed("MinimizeAll")->trigger();
    QVERIFY(window->tableWindow()->isMinimized());
    QVERIFY(window->graphWindow()->isMinimized());
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window->close();
  }
};

// QTEST_MAIN supplies main with a QApplication. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"

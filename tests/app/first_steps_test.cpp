// The main window's ways in for a new user: the data view, reached by the menu and the tool button,
// with data entry at a double-clicked record and the table following what the entry changed.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "app/datafile/data_view_window.h"
#include "app/entry/input_dialog.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_text.h"
#include "app/shell/qt_ui.h"
#include "core/datafile/params.h"
#include "core/shell/global_state.h"
#include "tests/app/modal_guard.h"

using namespace veltrix;

class FirstStepsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> m_programDir;
  test::ModalGuard m_guard;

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
    for (const char* name : {"studie.dt1", "studie.prm"})
      QFile::copy(QStringLiteral(VELTRIX_SOURCE_DIR "/data/") + name,
                  m_programDir->filePath(QString::fromLatin1(name)));
    QFile fil(m_programDir->filePath(QStringLiteral("veltrix.fil")));
    QVERIFY(fil.open(QIODevice::WriteOnly));
    fil.write((m_programDir->filePath(QStringLiteral("studie.dt1")) + "\r\n").toUtf8());
  }
  static QString cell(const TDataViewForm& view, int row, int column) {
    return view.model()->data(view.model()->index(row, column)).toString();
  }

 private slots:
  void init() { m_programDir = std::make_unique<QTemporaryDir>(); }
  void cleanup() { m_guard.verifyClean(); }

  void theDataViewOpensDataEntryAndFollowsIt() {
    withSampleStudy();
    TMainForm window(environment());
    window.show();
    QAction* menuEntry = window.actionNamed("DataView");
    QVERIFY(menuEntry);
    // In the Datei menu right before "&Dateneingabe".
    auto* menu = qobject_cast<QMenu*>(window.actionNamed("Eingabe")->parent());
    QVERIFY(menu);
    const QList<QAction*> entries = menu->actions();
    QCOMPARE(entries.indexOf(window.actionNamed("Eingabe")) - 1, entries.indexOf(menuEntry));
    QAction* tool = window.findChild<QToolBar*>(QStringLiteral("ButtonBar"))
                        ->findChild<QAction*>(QStringLiteral("DataViewBtn"));
    QVERIFY(tool);
    tool->trigger();
    TDataViewForm* view = window.dataView();
    QVERIFY(view);
    QVERIFY(window.dataViewWindow()->isVisible());
    const TParams& params = *window.state().params;
    QCOMPARE(view->model()->columnCount(), params.variableCount());
    QVERIFY(view->model()->rowCount() > 2);
    const int records = view->model()->rowCount();

    // A double click on the second record opens data entry there; a value typed into the first field
    // and stored shows in the view.
    const QString before = cell(*view, 1, 0);
    const QString typed = before == QStringLiteral("8") ? QStringLiteral("7") : QStringLiteral("8");
    QString shownRecord;
    m_guard.onNext<TInpDlg>([&](TInpDlg* dialog) {
      shownRecord = dialog->recordNumberLabel()->text();
      dialog->edit()->selectAll();
      QTest::keyClicks(dialog->edit(), typed);
      dialog->toolButton(TInpDlg::Tool::Ok)->click();
    });
    emit view->table()->doubleClicked(view->model()->index(1, 3));
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(shownRecord, QStringLiteral("2"));
    QCOMPARE(view->model()->rowCount(), records);
    QCOMPARE(cell(*view, 1, 0), typed);
    QCOMPARE(cell(*view, 0, 0) == typed, false);

    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window.close();
  }

  void withoutAFileTheDataViewIsRefused() {
    TMainForm window(environment());
    window.show();
    QString text;
    m_guard.answerNextMessageBox(QStringLiteral("OK"), &text);
    window.actionNamed("DataView")->trigger();
    QVERIFY(m_guard.allAnswered());
    QVERIFY(!text.isEmpty());
    QVERIFY(!window.dataView());
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window.close();
  }
};

QTEST_MAIN(FirstStepsTest)
#include "first_steps_test.moc"

// Takes the screenshots of the documentation: the main window with the sample study open, drawn by
// a real X server (run it under Xvfb: scripts/screenshots.sh). "screen" takes the whole screen as it
// is, with the windows of other programs (the installed program under a window manager).
//
//   take_screenshot SOURCE_DIR main|table|distributions|start|dataview|results|export-selection|screen
//   OUTPUT.png
// "distributions" shows the t distribution calculator filled in over the window; "start" the start
// page of the sample study, "dataview" its data view, "results" the results list after two results;
// "export-selection" the variable selection of "Variablenauswahl extrahieren" with three variables
// chosen.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/analysis/selection_dialog.h"
#include "app/directtests/value_dialogs.h"
#include "app/io/export_dialog.h"
#include "app/shell/main_window.h"
#include "app/shell/program_icon.h"
#include "app/shell/qt_text.h"
#include "app/shell/qt_ui.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setWindowIcon(veltrix::programIcon());
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: take_screenshot SOURCE_DIR "
                 "main|table|distributions|start|dataview|results|export-selection|screen OUTPUT.png\n");
    return 1;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString mode = QString::fromLocal8Bit(argv[2]);
  const bool table = mode == QStringLiteral("table");
  const QString output = QString::fromLocal8Bit(argv[3]);
  if (mode == QStringLiteral("screen")) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(output) ? 0 : 3;
  }

  // A program directory of its own, with the sample study as the last file.
  QTemporaryDir programDir;
  for (const char* name : {"studie.dt1", "studie.prm"})
    QFile::copy(source + "/data/" + name, programDir.filePath(QString::fromLatin1(name)));
  QFile fil(programDir.filePath(QStringLiteral("veltrix.fil")));
  if (!fil.open(QIODevice::WriteOnly)) return 2;
  fil.write((programDir.filePath(QStringLiteral("studie.dt1")) + "\r\n").toUtf8());
  fil.close();

  veltrix::StartupEnvironment environment;
  environment.executablePath = veltrix::fromQPath(programDir.filePath(QStringLiteral("veltrix")));
  environment.screenWidth = 1280;
  environment.screenHeight = 800;
  environment.randomSeed = 1;
  veltrix::TMainForm window(environment);
  window.resize(1000, 640);
  window.show();

  window.move(0, 0);

  // The file menu open with the hint of its first entry in the status bar; the screen is grabbed so that
  // the open menu is in the picture. exit() ends the event loop at once, without the closing question.
  QMenu* fileMenu = window.menuBar()->actions().front()->menu();
  if (mode == QStringLiteral("distributions")) {
    // The calculator of the t distribution, asked for the 97.5 % quantile with 10 d.f.
    QTimer::singleShot(800, [&] { window.action(veltrix::MenuHandler::DirTest, 5220)->trigger(); });
    QTimer::singleShot(1400, [&] {
      auto* dialog = dynamic_cast<veltrix::TValueFieldsDlg*>(QApplication::activeModalWidget());
      if (!dialog || dialog->fieldCount() != 3) {
        QWidget* modal = QApplication::activeModalWidget();
        std::fprintf(stderr, "no calculator dialog: %s\n", modal ? modal->metaObject()->className() : "none");
        return QCoreApplication::exit(4);
      }
      // Degrees of freedom, x (left empty) and p.
      dialog->field(0)->setText(QStringLiteral("10"));
      dialog->field(2)->setText(QStringLiteral("0.975"));
      dialog->move(window.frameGeometry().x() + 300, window.frameGeometry().y() + 200);
    });
  } else if (mode == QStringLiteral("start")) {
    // Nothing to do: the start page shows the study.
  } else if (mode == QStringLiteral("dataview")) {
    QTimer::singleShot(800, [&] { window.showDataView(); });
  } else if (mode == QStringLiteral("results")) {
    // The structure listing, then the statistical parameters of GROESSE for the two therapy groups.
    QTimer::singleShot(600, [&] { window.action(veltrix::MenuHandler::Struct, 4060)->trigger(); });
    QTimer::singleShot(900, [&] {
      QTimer::singleShot(300, [&] {
        auto* dialog = dynamic_cast<veltrix::TAuswDlg*>(QApplication::activeModalWidget());
        if (!dialog) return QCoreApplication::exit(4);
        dialog->model().setEntries(1, {"GROESSE"});
        dialog->model().setEntries(7, {"1", "2"});
        dialog->refresh();
        dialog->buttons().ok->click();
      });
      window.action(veltrix::MenuHandler::Analyse, 11)->trigger();
    });
  } else if (mode == QStringLiteral("export-selection")) {
    QTimer::singleShot(800, [&] { window.action(veltrix::MenuHandler::Datei, 1760)->trigger(); });
    QTimer::singleShot(1400, [&] {
      auto* dialog = dynamic_cast<veltrix::TExpDlg*>(QApplication::activeModalWidget());
      if (!dialog) return QCoreApplication::exit(4);
      const QList<QListWidget*> lists = dialog->findChildren<QListWidget*>();
      if (lists.isEmpty()) return QCoreApplication::exit(4);
      for (const int row : {0, 2, 5}) lists.front()->item(row)->setSelected(true);
      for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text().startsWith(QStringLiteral("In Auswahl"))) b->click();
      dialog->move(window.frameGeometry().x() + 40, window.frameGeometry().y() + 80);
    });
  } else if (table) {
    // The structure listing of the sample study in the table window.
    QTimer::singleShot(800, [&] { window.action(veltrix::MenuHandler::Struct, 4060)->trigger(); });
  } else {
    QTimer::singleShot(800, [&] { window.menuBar()->setActiveAction(fileMenu->menuAction()); });
    QTimer::singleShot(1300, [&] { fileMenu->setActiveAction(fileMenu->actions().front()); });
  }
  QTimer::singleShot(mode == QStringLiteral("results") ? 2600 : 1800, [&] {
    const QRect frame = window.frameGeometry();
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    QCoreApplication::exit(shot.save(output) ? 0 : 3);
  });
  return QApplication::exec();
}

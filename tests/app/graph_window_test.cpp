// The graph window: the picture rendered at the paint area's size, scroll bars instead of a new
// rendering on resize, saving at the factor of the settings, and the refusal without a graph.
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "app/analysis/selection_dialog.h"
#include "app/graphics/graph_window.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_text.h"
#include "app/shell/qt_ui.h"
#include "core/base/win1252.h"
#include "core/graphics/picture.h"
#include "core/output/table_layout.h"
#include "core/shell/global_state.h"
#include "core/shell/menu_table.h"
#include "core/shell/result_tools.h"
#include "core/shell/sys_params.h"
#include "tests/app/modal_guard.h"
#include "tests/support/recording_ui.h"

using namespace veltrix;

namespace {

// Two groups as a box plot of their five statistics.
void boxPicture(TPic& pic) {
  // Starts from an empty picture, so nothing from an earlier test's picture remains.
  pic.clear();
  PicLayout& l = pic.layout;
  l.kind = kKindBoxWhisker;
  // x runs from 0.5 to 2.5 and y from 0 to 50, so the largest value, 45, fits inside the picture.
  l.world = {0.5, 2.5, 0, 50};
  l.x.type = kPicAxisText;
  l.x.textCount = 2;
  l.x.texts[0] = "A";
  l.x.texts[1] = "B";
  l.titles[0] = "Box";
  // Each row is one of the five statistics, each column a group, and both columns rise from row to
  // row: group A 5, 10, 15, 20, 30 and group B 10, 20, 25, 30, 45.
  const double v[5][2] = {{5, 10}, {10, 20}, {15, 25}, {20, 30}, {30, 45}};
  for (int s = 0; s < 5; ++s) {
    // Statistic s of group A goes into value slot 10*s and that of group B into 10*s+1; for
    // example, s = 2 puts 15 into slot 20 and 25 into slot 21.
    pic.setValue(10 * s, v[s][0]);
    pic.setValue(10 * s + 1, v[s][1]);
    // The third field of each series is 10*s, the same slot number that setValue filled for that
    // statistic.
    l.series[static_cast<std::size_t>(s)] = PicSeries{0, 0, 10 * s, 1, 2, 1, 1, 1, 0};
  }
  l.seriesCount = 5;
}

}  // namespace

class GraphWindowTest : public QObject {
  Q_OBJECT

 private:
  // Answers modal dialogs; cleanup verifies after each test that none is left over.
  test::ModalGuard m_guard;
  // Records messages and beeps, so tests can check the last reported error text.
  test::RecordingUi m_ui;
  // Rebuilt by init for every test, with settings stored in v.sys in m_dir and an empty table set.
  std::unique_ptr<GlobalState> m_state;
  // One temporary directory for the whole test object; saved pictures and the settings file of
  // every test share it.
  QTemporaryDir m_dir;

 private slots:
  void cleanup() { m_guard.verifyClean(); }
  void init() {
    // Cleared first, so messages.back() always refers to something reported by the current test.
    m_ui.messages.clear();
    m_state = std::make_unique<GlobalState>(m_ui);
    m_state->sysParams = std::make_unique<TSysP>(m_ui, fromQPath(m_dir.filePath(QStringLiteral("v.sys"))));
    m_state->tables = std::make_unique<TTMnX>();
  }

  void showsThePictureAtItsSizeAndScrollsInsteadOfRenderingAgain() {
    TGrfForm form(*m_state, [](int) {});
    form.resize(400, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Before showGraph nothing is showing, even with the window exposed.
    QVERIFY(!form.showing());
    // Constructing the form alone sets the state's graph help context to this value.
    QCOMPARE(m_state->graphHelpContext, 200000);
    boxPicture(form.picture());
    form.showGraph();
    QVERIFY(form.showing());
    // The image is rendered at the viewport's size, not at the window's outer size.
    const QSize shown = form.image().size();
    QCOMPARE(shown, form.viewport()->size());
    // No horizontal scroll bar while the whole picture fits.
    QCOMPARE(form.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The box of group A is blue (series 1) somewhere in the middle of the picture.
    int blue = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (form.image().pixelColor(x, y) == QColor(0, 0, 255)) ++blue;
    QVERIFY(blue > 100);
    form.resize(200, 150);
    // Shrinking keeps the rendered image and switches scroll bars on instead.
    QCOMPARE(form.image().size(), shown);  // not rendered again
    QCOMPARE(form.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The maximum is the width that does not fit, minus one, and never below 0; for example, a
    // 400-pixel picture in a 200-pixel viewport gives 199.
    QCOMPARE(form.horizontalScrollBar()->maximum(),
             std::max(0, shown.width() - form.viewport()->width() - 1));
    // Arrow steps of 10 pixels and page steps of 50 pixels.
    QCOMPARE(form.horizontalScrollBar()->singleStep(), 10);
    QCOMPARE(form.verticalScrollBar()->pageStep(), 50);
    // Growing back until the picture fits turns the horizontal scroll bar off again.
    form.resize(400, 300);
    QCOMPARE(form.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // clear drops the picture, so showing() returns false.
    form.clear();
    QVERIFY(!form.showing());
  }

  void savesAtTheFactorOfTheSettingsAndReportsWriteErrors() {
    GraphSettings settings = m_state->sysParams->graphSettings();
    settings.savedPictureWidth = 1;  // "Bildschirm x 2"
    m_state->sysParams->putGraphSettings(settings);
    TGrfForm form(*m_state, [](int) {});
    form.resize(300, 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    boxPicture(form.picture());
    form.showGraph();
    const QSize shown = form.image().size();
    const QString bmp = m_dir.filePath(QStringLiteral("bild.bmp"));
    QVERIFY(form.saveAs(fromQPath(bmp)));
    QImage saved(bmp);
    // The saved picture is the shown one scaled by the factor: a picture of w×h pixels is saved as
    // 2w×2h.
    QCOMPARE(saved.size(), shown * 2);
    const QString jpg = m_dir.filePath(QStringLiteral("bild.JPG"));
    QVERIFY(form.saveAs(fromQPath(jpg)));
    QCOMPARE(QImage(jpg).size(), shown * 2);
    // The format is read from the file's content, so the upper-case JPG suffix still produced a
    // JPEG.
    QCOMPARE(QImageReader(jpg).format(), QByteArray("jpeg"));
    // Printed (here into a PDF file), in the orientation of the settings: one page.
    settings.printOrientation = 1;
    m_state->sysParams->putGraphSettings(settings);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_dir.filePath(QStringLiteral("druck.pdf"));
    printer.setOutputFileName(pdf);
    QVERIFY(form.print(printer));
    // Orientation setting 1 shows up as landscape on the printer that print used.
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QFile printed(pdf);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    // The pattern ends in a newline, so the "/Type /Pages" tree node does not match and only page
    // objects are counted.
    QCOMPARE(printed.readAll().count("/Type /Page\n"), 1);
    // The subdirectory "fehlt" is never created, so writing there fails.
    const std::string nowhere = fromQPath(m_dir.filePath(QStringLiteral("fehlt/bild.png")));
    QVERIFY(!form.saveAs(nowhere));
    // The recorded error begins with "error: ", followed by the full target path and the
    // write-error text.
    QCOMPARE(m_ui.messages.back(), "error: " + nowhere + ": Schreibfehler!");
  }

  // Through the main window: the analysis, the graph button, the dialog of kind "1", the graph window
  // with the graph tools.
  void theGraphButtonOfAResultShowsItsGraph() {
    // A separate program directory, since this test starts a whole main window with the sample
    // study.
    QTemporaryDir program;
    for (const char* name : {"studie.dt1", "studie.prm"})
      QFile::copy(QStringLiteral(VELTRIX_SOURCE_DIR) + "/data/" + name,
                  program.filePath(QString::fromLatin1(name)));
    QFile fil(program.filePath(QStringLiteral("veltrix.fil")));
    fil.open(QIODevice::WriteOnly);
    fil.write((program.filePath(QStringLiteral("studie.dt1")) + "\r\n").toUtf8());
    fil.close();
    StartupEnvironment env;
    env.executablePath = fromQPath(program.filePath(QStringLiteral("veltrix")));
    env.screenWidth = 1280;
    env.screenHeight = 800;
    TMainForm window(env);
    // Beeps are sent to an empty handler during this test.
    window.ui().setBeepHandler([] {});
    window.show();
    m_guard.onNext<TAuswDlg>([](TAuswDlg* dialog) {
      QCOMPARE(dialog->model().setEntries(1, {"GROESSE"}), std::string());
      QCOMPARE(dialog->model().setEntries(7, {"1", "2"}), std::string());
      dialog->refresh();
      dialog->buttons().ok->click();
    });
    window.action(MenuHandler::Analyse, 11)->trigger();
    QVERIFY(m_guard.allAnswered());
    // After an analysis whose result offers a graph, the graph tool becomes visible.
    QVERIFY2(window.toolButton(ResultTool::Graph)->isVisible(), "the result offers its graph");
    QString title;
    // Caught as a plain QDialog; its combo boxes are found by the object names "Art" and
    // "Bereich".
    m_guard.onNext<QDialog>([&title](QDialog* dialog) {
      title = dialog->windowTitle();
      auto* type = dialog->findChild<QComboBox*>(QStringLiteral("Art"));
      QVERIFY(type);
      QCOMPARE(type->currentText(), QStringLiteral("Punkt / Bereich"));
      // The Bereich box is shown for the first kind and hidden once the box plot is chosen.
      QVERIFY(dialog->findChild<QComboBox*>(QStringLiteral("Bereich"))->isVisibleTo(dialog));
      type->setCurrentIndex(type->count() - 1);  // the box plot
      QVERIFY(!dialog->findChild<QComboBox*>(QStringLiteral("Bereich"))->isVisibleTo(dialog));
      // OK is found by its button text and clicked.
      for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK")) b->click();
    });
    window.toolButton(ResultTool::Graph)->click();
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(title, QStringLiteral("Graphik-Auswahl"));
    // Confirming the dialog makes the graph window the active MDI subwindow and renders the box
    // plot there.
    QCOMPARE(window.mdiArea()->activeSubWindow(), window.graphWindow());
    QVERIFY(window.graphForm()->showing());
    QCOMPARE(window.graphForm()->picture().layout.kind, int(kKindBoxWhisker));
    QVERIFY2(window.toolButton(ResultTool::Edit)->isVisible() &&
                 window.toolButton(ResultTool::Switch)->isVisible(),
             "the graph tools 1101");
    // The Test tool stays hidden while the graph window is active.
    QVERIFY(!window.toolButton(ResultTool::Test)->isVisible());
    // The switch goes to the tables, whose tools offer the graph and the way back, not the editing.
    window.toolButton(ResultTool::Switch)->click();
    QCOMPARE(window.mdiArea()->activeSubWindow(), window.tableWindow());
    QVERIFY(window.toolButton(ResultTool::Graph)->isVisible());
    QVERIFY(window.toolButton(ResultTool::Switch)->isVisible());
    QVERIFY(!window.toolButton(ResultTool::Edit)->isVisible());
    window.toolButton(ResultTool::Switch)->click();
    QCOMPARE(window.mdiArea()->activeSubWindow(), window.graphWindow());
    QVERIFY(window.toolButton(ResultTool::Edit)->isVisible());
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window.close();
  }

  void aResultWithoutGraphIsRefused() {
    TGrfForm form(*m_state, [](int) {});
    // With analysis code 61 and tool flag "0", requestGraph refuses and reports that no graph
    // selection is possible.
    m_state->tables->AnalysisCode = 61;
    m_state->tables->setToolFlags("0");
    QVERIFY(!form.requestGraph());
    QCOMPARE(m_ui.messages.back(), "error: " + std::string("Keine Graphik-Auswahl möglich !"_w));
    // A statistical-parameters result whose work file is gone.
    m_state->tables->AnalysisCode = 11;
    m_state->tables->setToolFlags("1");
    // Work file 2 points to a file that is never created in m_dir, so the refusal names that path.
    m_state->workFiles[2] = fromQPath(m_dir.filePath(QStringLiteral("weg.$$m")));
    QVERIFY(!form.requestGraph());
    QCOMPARE(m_ui.messages.back(), "error: Fehlender Graphik-File " + m_state->workFiles[2]);
  }
};

QTEST_MAIN(GraphWindowTest)
#include "graph_window_test.moc"

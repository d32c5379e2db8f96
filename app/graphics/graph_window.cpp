/*
 * Shows the run's picture in a scroll area. requestGraph reads the graph data of the result shown
 * in the table window, runs the matching choice dialog and builds the picture. showGraph then
 * renders it once into an off-screen image the size of the paint area. Painting copies the
 * scrolled part of that image, and resizing only rearranges the scroll bars; printing and saving
 * draw the picture model again rather than the image. The flags m_showing, m_paintingEnabled and
 * m_closing decide whether anything is drawn, and after finish() nothing is shown or painted.
 */
#include "app/graphics/graph_window.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollBar>
#include <filesystem>

#include "app/graphics/graph_dialogs_qt.h"
#include "core/analysis/graph_files.h"
#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/graphics/plot.h"
#include "core/graphics/plot_b.h"
#include "core/output/print_manager.h"
#include "core/output/table_layout.h"
#include "core/shell/global_state.h"
#include "core/shell/sys_params.h"
#include "gui/picture_output.h"
#include "gui/qt_canvas.h"

namespace veltrix {

TGrfForm::TGrfForm(GlobalState& state, std::function<void(int)> help, QWidget* parent)
    : QAbstractScrollArea(parent), m_state(state), m_help(std::move(help)) {
  setObjectName(QStringLiteral("GrfForm"));
  horizontalScrollBar()->setSingleStep(10);
  horizontalScrollBar()->setPageStep(50);
  verticalScrollBar()->setSingleStep(10);
  verticalScrollBar()->setPageStep(50);
  // clear() sets the empty state: no image, no scroll bars and no remembered dialog choices.
  clear();
}

void TGrfForm::clear() {
  // The graph dialog object goes with the result windows.
  m_dialog.reset();
  m_showing = false;
  m_image = QImage();
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Puts the window's own topic back as the graph help context.
  m_state.graphHelpContext = kHelpTopic;
  viewport()->update();
}

bool TGrfForm::requestGraph() {
  Ui& ui = m_state.ui;
  const TTMnX* tables = m_state.tables.get();
  // Without tables, or when the tables do not offer tool 1, the code stays empty and the request
  // ends with the error message.
  m_dialog.code = tables != nullptr && tables->toolOffered(1) ? GraphCodeOf(tables->AnalysisCode) : "";
  if (m_dialog.code.empty()) {
    ui.error("Keine Graphik-Auswahl möglich !"_w);
    return false;
  }
  m_dialog.files = {m_state.workFiles[kGraphMatrixFile], "", "", ""};
  // The dialogs keep their last choices for the same result.
  // A result is known by the time its analysis wrote the graph data.
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(m_dialog.files[0], ec);
  // The write time of the graph file identifies the result; a time that cannot be read gives -1.
  const long long serial = ec ? -1 : static_cast<long long>(written.time_since_epoch().count());
  const bool sameResult = serial == m_dialog.resultSerial;
  if (m_dialog.code == "1") {
    if (!m_dialog.checkFiles(ui)) return false;
    KGGraphData graphData;
    if (!ReadKGGraphFile(ui, m_dialog.files[0], graphData)) return false;
    KGPlotModel model(std::move(graphData));
    // Choices from an earlier run are restored only for the same result, and normalise() then fits
    // them, or the model's defaults, to this data.
    if (sameResult) model.choices = m_dialog.kgChoices;
    model.normalise();
    if (!RunKGPlotDialog(this, model, m_help)) return false;
    // Choices and serial are stored only after OK, so a cancelled dialog keeps the remembered
    // choices of the earlier run.
    m_dialog.kgChoices = model.choices;
    m_dialog.resultSerial = serial;
    model.build(m_picture);
  } else if (m_dialog.code == "4") {
    if (!m_dialog.checkFiles(ui)) return false;
    HFGraphData graphData;
    if (!ReadHFGraphFile(ui, m_dialog.files[0], graphData)) return false;
    HFPlotModel model(std::move(graphData));
    if (sameResult) model.choices = m_dialog.hfChoices;
    model.normalise();
    if (!RunHFPlotDialog(this, model, ui, m_help)) return false;
    m_dialog.hfChoices = model.choices;
    m_dialog.resultSerial = serial;
    model.build(m_picture);
  } else {
    // The graph dialogs of the other analyses are not there yet.
    QApplication::beep();
    return false;
  }
  // The picture takes the current graph settings each time a new one is built.
  m_picture.settings = m_state.sysParams->graphSettings();
  return true;
}

void TGrfForm::showGraph() {
  if (m_closing) return;
  // Painting is held off while the image is rebuilt, and the scroll bars are removed first so that
  // the viewport, and with it the picture, uses the whole window.
  m_paintingEnabled = false;
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_pictureSize = viewport()->size();
  EnsureGuiApplication();
  m_image = RenderPicture(m_picture, m_pictureSize.width(), m_pictureSize.height(), 1, false);
  // A failed render gives a null image, which leaves the window in its empty state.
  m_showing = !m_image.isNull();
  m_paintingEnabled = true;
  arrangeScrollBars();
  viewport()->update();
}

void TGrfForm::arrangeScrollBars() {
  if (!m_showing) return;
  const QSize area = viewport()->size();
  const int w = m_image.width(), h = m_image.height();
  const int barWidth = verticalScrollBar()->sizeHint().width();
  const int barHeight = horizontalScrollBar()->sizeHint().height();
  // Both bars appear together or not at all; they stay hidden while the image, less one bar and 5
  // pixels, is smaller than the area in both directions. With 17-pixel bars, an 800 by 600 image
  // gives 778 and 578, so the bars appear once the viewport is 778 wide or 578 high or less.
  const bool hidden = w - barWidth - 5 < area.width() && h - barHeight - 5 < area.height();
  const Qt::ScrollBarPolicy policy = hidden ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
  // The range ends one pixel short of what the viewport cannot show, and both bars go back to the
  // top-left on every call, so also on every resize.
  horizontalScrollBar()->setRange(0, hidden ? 0 : std::max(0, w - viewport()->width() - 1));
  verticalScrollBar()->setRange(0, hidden ? 0 : std::max(0, h - viewport()->height() - 1));
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

void TGrfForm::paintEvent(QPaintEvent*) {
  if (m_closing || !m_paintingEnabled) return;
  QPainter painter(viewport());
  if (!m_showing) {
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    return;
  }
  painter.fillRect(viewport()->rect(), Qt::white);
  // The source rectangle starts at the scroll positions, so scrolling changes which part of the
  // image lands at the viewport's top-left; any area beyond the image stays white.
  const QRect visible(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                      viewport()->height());
  painter.drawImage(QPoint(0, 0), m_image, visible);
}

void TGrfForm::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The picture keeps its size; only what is visible of it changes.
  arrangeScrollBars();
}

void TGrfForm::scrollContentsBy(int, int) {
  // There is no child widget to move; the repaint reads the new scroll values.
  viewport()->update();
}

bool TGrfForm::print(QPrinter& printer) {
  if (!m_showing) return false;
  const GraphSettings& settings = m_state.sysParams->graphSettings();
  printer.setPageOrientation(settings.printOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setDocName(QStringLiteral("GraphPrn"));
  QPainter painter(&printer);
  if (!painter.isActive()) return false;
  // The page's paint area in device pixels at the printer's resolution; PrinterScale maps the
  // shown picture size onto it, with orientation 1 meaning landscape.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const PrinterMapping mapping = PrinterScale(m_pictureSize.width(), m_pictureSize.height(), page.width(),
                                              page.height(), settings.printOrientation == 1);
  QtCanvas canvas(painter);
  TPlot plot(canvas);
  // The picture is drawn anew through the plot at printer resolution, with 256 colours on a colour
  // printer and 2 otherwise.
  plot.beginPrinter(m_pictureSize.width(), m_pictureSize.height(), m_picture.settings, mapping, false,
                    printer.colorMode() == QPrinter::Color ? 256 : 2, printer.resolution());
  TPlotB::render(m_picture, plot);
  // The result tells whether the painter finished the print job.
  return painter.end();
}

bool TGrfForm::saveAs(const std::string& name) {
  if (!m_showing) return false;
  const GraphSettings& settings = m_state.sysParams->graphSettings();
  // A setting of 0 saves at the shown size, 1 at twice that size, and so on.
  const int factor = settings.savedPictureWidth + 1;
  switch (SavePicture(m_picture, name, m_pictureSize.width(), m_pictureSize.height(), factor,
                      !settings.saveInColour)) {
    case SaveOutcome::Saved:
      return true;
    case SaveOutcome::UnknownFormat:
      m_state.ui.error(name + ": Bildformat unbekannt (.jpg, .bmp, .png, .svg, .pdf)");
      return false;
    case SaveOutcome::WriteError:
      // A write error leaves the switch and ends at the message below.
      break;
  }
  m_state.ui.error(name + ": Schreibfehler!");
  return false;
}

void TGrfForm::save() {
  // Nothing can be saved while no graph is shown or the window is minimised; the beep is the only
  // response.
  if (!m_showing || isMinimized()) {
    QApplication::beep();
    return;
  }
  FileRequest request;
  request.title = "Speichern unter";
  // The file dialog starts in the printer's copy folder when a printer object exists.
  request.initialDirectory = m_state.printer ? m_state.printer->copyFolder() : std::string();
  request.defaultName = ".jpg";
  request.modes = "AC";
  request.filter =
      "JPEG- oder Bitmap-Format (*.jpg / *.bmp)|*.jpg;*.bmp|PNG, SVG oder PDF (*.png / *.svg / *.pdf)|"
      "*.png;*.svg;*.pdf";
  const std::optional<std::string> name = m_state.ui.selectFile(request);
  if (name) saveAs(*name);
}

void TGrfForm::finish() {
  // From here on showGraph and paintEvent return at once, and the image memory is released.
  m_closing = true;
  m_image = QImage();
}

}  // namespace veltrix

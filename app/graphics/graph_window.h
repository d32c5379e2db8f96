// TGrfForm: the graph window. It shows the current picture rendered into an off-screen image of the
// paint area's size, scrolls it when the window is smaller than the image (the picture is rendered
// again only by the next show), prints it, and saves it ("Speichern unter": JPEG, BMP, PNG, SVG or
// PDF). It owns the run's picture model and graph dialog object and asks the graph dialog of the
// shown result for a new picture.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>
#include <string>

#include "core/graphics/graph_dialogs.h"
#include "core/graphics/picture.h"

class QPrinter;

namespace veltrix {

struct GlobalState;

class TGrfForm : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 200000;

  TGrfForm(GlobalState& state, std::function<void(int)> help, QWidget* parent = nullptr);

  // No graph: nothing painted, no scroll bars; the graph help topic.
  void clear();
  // The graph dialog of the result shown in the table window (its code, its work files); true when
  // a new picture was built. "Keine Graphik-Auswahl möglich !" when the result has no graph.
  bool requestGraph();
  // Renders the picture at the paint area's size and shows it.
  void showGraph();
  bool showing() const { return m_showing; }
  const QImage& image() const { return m_image; }
  TPic& picture() { return m_picture; }
  TGrafDlg& graphDialog() { return m_dialog; }

  // The picture on the printer at the shown size, in the orientation of the settings.
  bool print(QPrinter& printer);
  // The picture saved under name at the shown size times the factor of the settings; false after
  // "<name>: Schreibfehler!" (or the message for an unknown extension).
  bool saveAs(const std::string& name);
  // Asks for the name ("Speichern unter") in the copy directory, then saves.
  void save();
  // At exit: nothing is painted any more.
  void finish();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void arrangeScrollBars();

  GlobalState& m_state;
  std::function<void(int)> m_help;
  TPic m_picture;
  TGrafDlg m_dialog;
  QImage m_image;
  QSize m_pictureSize;
  bool m_showing = false;
  bool m_closing = false;
  bool m_paintingEnabled = true;
};

}  // namespace veltrix

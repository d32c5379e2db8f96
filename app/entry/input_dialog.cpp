/*
 * Data entry window acting as the view of an InputModel: tool buttons, a record-number label, and
 * a grid of label and value cells with one line edit laid over the current value cell. The
 * constructor picks the column count that fits the screen, lays out the grid and sizes the window
 * from the measured column widths. Each user action goes through act, which runs a model operation
 * and then redraws through showRecord, or closes the window rejected if the model failed. Keys
 * typed in the edit are caught by eventFilter and mapped in handleKey. Typed text flows to the
 * model on each edit. After tryClose or cancelWindow closes the window, m_closed blocks any
 * further operation.
 */
#include "app/entry/input_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/shell/qt_text.h"
#include "core/base/ui.h"
#include "core/base/win1252.h"

namespace veltrix {

using namespace veltrix::literals;

namespace {

// Row 0 of the grid is a thin heading strip this many pixels high.
constexpr int kHeadingRowHeight = 6;
// Extra pixels added to each measured label or value width.
constexpr int kCellPadding = 14;
// Room the window keeps beside the grid on the screen.
constexpr int kScreenMargin = 80;

// Pixel width of the field's label text plus padding.
int labelWidth(const QFontMetrics& metrics, const InputModel& model, int index) {
  return metrics.horizontalAdvance(toQString(model.label(index))) + kCellPadding;
}

// Numeric fields are measured as a run of zeros; text fields use the wider of average character
// and digit widths times the length. The result is capped at 90% of the grid: a 200-character text
// field at 7 px per character gives 1414, and a grid of 1000 caps it at 900.
int valueWidth(const QFontMetrics& metrics, const InputModel& model, int index, int gridWidth) {
  const VariableEntry& v = model.field(index);
  // A zero-length field still gets room for one character.
  const int characters = std::max(v.length, 1);
  // Digits for numbers; a text field gets room for letters and digits alike.
  const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
  const int text = v.isText() ? std::max(metrics.averageCharWidth(), digit) * characters
                              : metrics.horizontalAdvance(QString(characters, QLatin1Char('0')));
  return std::min(text + kCellPadding, gridWidth * 9 / 10);
}

struct ColumnWidths {
  std::vector<int> widths;  // one per grid column
  int total = 0;
};

// Each field column takes two grid columns, label then value, and field i goes to pair i %
// columns, so fields fill the grid row by row. With 5 fields and 2 columns, fields 0, 2 and 4
// share pair 0. Each grid column takes the widest width of its fields.
ColumnWidths widthsFor(const InputModel& model, const QFontMetrics& metrics, int columns, int gridWidth) {
  ColumnWidths result;
  result.widths.assign(static_cast<std::size_t>(2 * columns), 0);
  for (int i = 0; i < model.fieldCount(); ++i) {
    const auto c = static_cast<std::size_t>(2 * (i % columns));
    result.widths[c] = std::max(result.widths[c], labelWidth(metrics, model, i));
    result.widths[c + 1] = std::max(result.widths[c + 1], valueWidth(metrics, model, i, gridWidth));
  }
  for (const int w : result.widths) result.total += w;
  return result;
}

}  // namespace

// Tries from kMaxColumns down to 2 and returns the first count whose total width fits; if none
// fits, 1 is used.
int EntryColumnsForWidth(const InputModel& model, const QFontMetrics& metrics, int gridWidth) {
  for (int columns = InputModel::kMaxColumns; columns > 1; --columns)
    if (widthsFor(model, metrics, columns, gridWidth).total <= gridWidth) return columns;
  return 1;
}

TInpDlg::TInpDlg(InputModel& model, Ui& ui, QWidget* parent) : QDialog(parent), m_model(model), m_ui(ui) {
  setObjectName(QStringLiteral("InpDlg"));
  setWindowTitle(QStringLiteral("DATENEINGABE"));

  auto* tools = new QHBoxLayout;
  tools->setSpacing(2);
  // Creates each button and appends it to the tool row, so the call order below sets the panel
  // order.
  const auto add = [&](Tool tool, std::string_view caption, std::string_view hint,
                       std::function<void()> action) {
    addTool(tool, toQString(caption), toQString(hint), std::move(action));
    tools->addWidget(m_tools.at(tool));
  };
  // Builds a button action that moves delta records through act.
  const auto step = [this](std::int64_t delta) {
    return [this, delta] { act([this, delta] { m_model.stepRecords(delta); }); };
  };
  add(Tool::Ok, "&OK", "Dateneingabe beenden", [this] { tryClose(); });
  add(Tool::Undo, "Änd. &rückg."_w, "Änderungen im Datenfeld oder in DS rückgängig machen"_w,
      [this] { act([this] { m_model.undoChanges(); }); });
  add(Tool::Forward1, "1 (F10)", "1 Datensatz vorwärts"_w, step(1));
  add(Tool::Back1, "1 (F1)", "1 Datensatz zurück"_w, step(-1));
  add(Tool::Forward10, "10 (F9)", "10 Datensätze vorwärts"_w, step(10));
  add(Tool::Back10, "10 (F2)", "10 Datensätze zurück"_w, step(-10));
  add(Tool::Back50, "50 (F3)", "50 Datensätze zurück"_w, step(-50));
  add(Tool::Forward50, "50 (F8)", "50 Datensätze vorwärts"_w, step(50));
  add(Tool::Position, "? (F4)", "Auf beliebigen DS positionieren",
      [this] { act([this] { m_model.positionFreely(); }); });
  add(Tool::First, "&Anfang", "Erster Datensatz", [this] { act([this] { m_model.goToFirst(); }); });
  add(Tool::Last, "&Ende", "Letzter Datensatz", [this] { act([this] { m_model.goToLast(); }); });
  add(Tool::Delete, "DS &löschen"_w, "Datensatz komplett löschen"_w,
      [this] { act([this] { m_model.deleteRecord(); }); });
  // Help does not touch the model, so it bypasses act and causes no redraw.
  add(Tool::Help, "&H", "Hilfe", [this] {
    if (m_help) m_help(InputModel::kHelpContext);
  });
  add(Tool::FormFeed, "&B", "Blattvorschub",
      [this] { act([this] { m_model.print(EntryPrintTarget::FormFeed); }); });
  add(Tool::Print, "&D", "Drucken", [this] { act([this] { m_model.print(EntryPrintTarget::Printer); }); });
  add(Tool::Protocol, "&P", "Protokoll-Ausgabe",
      [this] { act([this] { m_model.print(EntryPrintTarget::Protocol); }); });
  add(Tool::Columns, "&Spalten", "Anzahl Spalten ändern"_w, [this] {
    act([this] {
      // The grid is laid out again only when the model reports a change of the column count.
      if (m_model.chooseColumns()) layOutGrid();
    });
  });
  tools->addStretch();

  auto* numberCaption = new QLabel(QStringLiteral("Satz-Nr.:"), this);
  m_number = new QLabel(this);
  m_number->setObjectName(QStringLiteral("SatzNr"));
  // Keeps room for seven digits so the label does not jump in width.
  m_number->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
  auto* numberRow = new QHBoxLayout;
  numberRow->addWidget(numberCaption);
  numberRow->addWidget(m_number);
  numberRow->addStretch();

  m_grid = new QTableWidget(this);
  m_grid->setObjectName(QStringLiteral("TG"));
  m_grid->horizontalHeader()->hide();
  m_grid->verticalHeader()->hide();
  // The grid never edits or takes the focus itself; all input goes through the line edit laid over
  // it.
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionMode(QAbstractItemView::NoSelection);
  m_grid->setFocusPolicy(Qt::NoFocus);  // the edit keeps the focus
  m_grid->setWordWrap(false);
  m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Pressing a cell hands its grid row and column to the model, which decides which field becomes
  // current.
  connect(m_grid, &QTableWidget::cellPressed, this, [this](int row, int column) {
    act([this, row, column] { m_model.selectCell({row, column}); });
  });

  // As a child of the viewport, the edit shares the coordinates of visualItemRect, but it must be
  // placed again whenever the grid scrolls.
  m_edit = new QLineEdit(m_grid->viewport());
  m_edit->setObjectName(QStringLiteral("FEdi"));
  m_edit->installEventFilter(this);
  // textEdited fires only for user typing, not for setText in showRecord, so a redraw does not
  // feed back into the model.
  connect(m_edit, &QLineEdit::textEdited, this,
          [this](const QString& text) { m_model.setEditText(fromQString(text)); });
  connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEdit(); });
  connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEdit(); });

  // While moving over many records the number shown follows.
  // Moving over a long file reports every 20 records; the number is painted a few times a second, so
  // that a million records do not cost a million repaints.
  m_model.setRecordProgress([this, shown = QElapsedTimer()](std::int64_t number) mutable {
    // The first call always paints because the timer starts invalid; after that, at most one
    // repaint every 100 ms. repaint paints at once, without waiting for the event loop.
    if (shown.isValid() && shown.elapsed() < 100) return;
    shown.start();
    m_number->setText(QString::number(number));
    m_number->repaint();
  });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addLayout(numberRow);
  layout->addWidget(m_grid, 1);

  // The column count that fits the screen at the grid's font.
  QRect screenArea(0, 0, 1024, 768);
  // Without a screen, a 1024 by 768 area is assumed.
  if (const QScreen* s = screen()) screenArea = s->availableGeometry();
  // The grid may use the screen width minus the margin, but never less than 200 px.
  m_gridWidth = std::max(screenArea.width() - kScreenMargin, 200);
  // The column count must be set before layOutGrid, which reads it from the model.
  m_model.setColumns(EntryColumnsForWidth(m_model, m_grid->fontMetrics(), m_gridWidth));
  layOutGrid();

  const ColumnWidths widths = widthsFor(m_model, m_grid->fontMetrics(), m_model.columns(), m_gridWidth);
  // The window width is the column widths plus frames, scroll bar, layout margins and a few spare
  // pixels.
  const int wanted = widths.total + 2 * m_grid->frameWidth() +
                     m_grid->verticalScrollBar()->sizeHint().width() + layout->contentsMargins().left() +
                     layout->contentsMargins().right() + 4;
  // The height is the heading strip plus one default row per field row.
  const int rowsHeight =
      kHeadingRowHeight + m_model.fieldRows() * m_grid->verticalHeader()->defaultSectionSize();
  QSize size(std::max(wanted, sizeHint().width()),
             sizeHint().height() - m_grid->sizeHint().height() + rowsHeight + 2 * m_grid->frameWidth() + 8);
  // The size is raised to at least 640 by 240 and then capped at 90% of the screen, so on a small
  // screen the cap wins.
  size = size.expandedTo(QSize(640, 240)).boundedTo(screenArea.size() * 9 / 10);
  resize(size);
}

void TInpDlg::addTool(Tool tool, const QString& caption, const QString& hint, std::function<void()> action) {
  auto* button = new QToolButton(this);
  button->setText(caption);
  button->setToolTip(hint);
  // The object name carries the enum value, for example "Tool1" for Undo.
  button->setObjectName(QStringLiteral("Tool%1").arg(static_cast<int>(tool)));
  button->setFocusPolicy(Qt::NoFocus);  // the edit keeps the focus
  connect(button, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
  m_tools[tool] = button;
}

void TInpDlg::setPrintRequest(PrintRequest request) {
  m_printRequest = std::move(request);
  // Maps each print target to a print action; the form feed sends an empty header and no lines.
  m_model.setPrintHandler([this](EntryPrintTarget target, const EntryPrintout& printout) {
    if (!m_printRequest) {
      m_ui.beep();
      return;
    }
    switch (target) {
      case EntryPrintTarget::Printer:
        m_printRequest(PrintAction::Print, PrintHeader(printout.heading), printout.lines);
        return;
      case EntryPrintTarget::Protocol:
        m_printRequest(PrintAction::SaveCopy, PrintHeader(printout.heading), printout.lines);
        return;
      case EntryPrintTarget::FormFeed:
        m_printRequest(PrintAction::FormFeed, PrintHeader({}), {});
        return;
    }
  });
}

int TInpDlg::visibleRows() const {
  // A row height of at least 1 keeps the division defined. For example, a 306 px viewport with 30
  // px rows gives (306 - 6) / 30 = 10 rows, and never fewer than 1.
  const int rowHeight = std::max(m_grid->verticalHeader()->defaultSectionSize(), 1);
  return std::max((m_grid->viewport()->height() - kHeadingRowHeight) / rowHeight, 1);
}

void TInpDlg::layOutGrid() {
  const int columns = m_model.columns();
  const int rows = m_model.fieldRows();
  // Row count is field rows plus one because row 0 is the heading strip. Every cell first gets an
  // inert item, so item() finds one anywhere in the laid-out area; label and value cells are then
  // enabled.
  m_grid->clearContents();
  m_grid->setColumnCount(2 * columns);
  m_grid->setRowCount(rows + 1);
  const QFontMetrics metrics = m_grid->fontMetrics();
  m_grid->verticalHeader()->setMinimumSectionSize(kHeadingRowHeight);
  // Field rows are the font height plus 8 px.
  m_grid->verticalHeader()->setDefaultSectionSize(metrics.height() + 8);
  m_grid->setRowHeight(0, kHeadingRowHeight);
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c < 2 * columns; ++c) {
      auto* item = new QTableWidgetItem;
      item->setFlags(Qt::NoItemFlags);
      m_grid->setItem(r, c, item);
    }
  }
  const QBrush labelBrush = palette().brush(QPalette::Button);
  for (int c = 0; c < 2 * columns; ++c) m_grid->item(0, c)->setBackground(labelBrush);
  for (int i = 0; i < m_model.fieldCount(); ++i) {
    const EntryCell labelCell = m_model.labelCell(i);
    QTableWidgetItem* label = m_grid->item(labelCell.row, labelCell.column);
    label->setText(toQString(m_model.label(i)));
    label->setFlags(Qt::ItemIsEnabled);
    label->setBackground(labelBrush);
    const EntryCell valueCell = m_model.valueCell(i);
    QTableWidgetItem* value = m_grid->item(valueCell.row, valueCell.column);
    value->setFlags(Qt::ItemIsEnabled);
    // Numbers are right-aligned, text stays left-aligned.
    if (!m_model.field(i).isText()) value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  const ColumnWidths widths = widthsFor(m_model, metrics, columns, m_gridWidth);
  for (int c = 0; c < 2 * columns; ++c) m_grid->setColumnWidth(c, widths.widths[static_cast<std::size_t>(c)]);
  showRecord();
}

void TInpDlg::showRecord() {
  m_number->setText(QString::number(m_model.recordNumber()));
  for (int i = 0; i < m_model.fieldCount(); ++i) {
    const EntryCell cell = m_model.valueCell(i);
    if (QTableWidgetItem* item = m_grid->item(cell.row, cell.column))
      item->setText(toQString(m_model.value(i)));
  }
  // With no fields there is no current field, so the edit is neither set up nor shown.
  if (m_model.fieldCount() == 0) return;
  const VariableEntry& field = m_model.field(m_model.currentField());
  m_edit->setMaxLength(std::max(field.length, 1));
  m_edit->setAlignment(field.isText() ? Qt::AlignLeft : Qt::AlignRight);
  const QString text = toQString(m_model.editText());
  // The text is replaced and selected only when it differs, so an unchanged redraw keeps the
  // user's cursor and selection.
  if (m_edit->text() != text) {
    m_edit->setText(text);
    m_edit->selectAll();
  }
  const EntryCell cell = m_model.valueCell(m_model.currentField());
  // Scrolls the current cell into view before placing the edit on it.
  if (QTableWidgetItem* item = m_grid->item(cell.row, cell.column)) m_grid->scrollToItem(item);
  placeEdit();
  m_edit->show();
  m_edit->setFocus();
}

void TInpDlg::placeEdit() {
  if (m_model.fieldCount() == 0) return;
  const EntryCell cell = m_model.valueCell(m_model.currentField());
  if (QTableWidgetItem* item = m_grid->item(cell.row, cell.column))
    m_edit->setGeometry(m_grid->visualItemRect(item));
}

void TInpDlg::act(const std::function<void()>& operation) {
  // Does nothing once the window is closed, so no operation runs after closing.
  if (m_closed) return;
  operation();
  if (m_model.failed()) {
    // The file could not be read or written (its message was shown): nothing more is written.
    m_closed = true;
    QDialog::done(QDialog::Rejected);
    return;
  }
  showRecord();
}

void TInpDlg::tryClose() {
  if (m_closed) return;
  // The model decides whether it can close; if it refuses, the window stays open and shows the
  // record again.
  if (m_model.close()) {
    m_closed = true;
    QDialog::accept();
    return;
  }
  showRecord();
}

void TInpDlg::cancelWindow() {
  if (m_closed) return;
  // Same as tryClose, but through the model's cancel.
  if (m_model.cancel()) {
    m_closed = true;
    QDialog::done(QDialog::Rejected);
    return;
  }
  showRecord();
}

void TInpDlg::keyPressEvent(QKeyEvent* event) {
  // Escape anywhere in the window cancels; it never stores what is pending, as closing does.
  if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
    cancelWindow();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TInpDlg::reject() {
  // The close button and QDialog's own Escape handling both end here, but keyPressEvent takes
  // Escape first, so Escape cancels instead of storing.
  tryClose();
}

void TInpDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  placeEdit();
}

bool TInpDlg::handleKey(QKeyEvent* key) {
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  // Alt, Ctrl and Meta combinations are passed on, so button mnemonics still work; Shift is
  // allowed for Backtab.
  if (modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) return false;
  std::function<void()> operation;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
      operation = [this] { m_model.nextField(); };
      break;
    case Qt::Key_Backtab:
      operation = [this] { m_model.previousField(); };
      break;
    case Qt::Key_Home:
      operation = [this] { m_model.firstField(); };
      break;
    case Qt::Key_End:
      operation = [this] { m_model.lastField(); };
      break;
    case Qt::Key_Up:
      operation = [this] { m_model.fieldUp(); };
      break;
    case Qt::Key_Down:
      operation = [this] { m_model.fieldDown(); };
      break;
    case Qt::Key_PageUp:
      // Page keys move by the rows visible at the moment of the key press.
      operation = [this] { m_model.pageUp(visibleRows()); };
      break;
    case Qt::Key_PageDown:
      operation = [this] { m_model.pageDown(visibleRows()); };
      break;
    case Qt::Key_F1:
      operation = [this] { m_model.stepRecords(-1); };
      break;
    case Qt::Key_F2:
      operation = [this] { m_model.stepRecords(-10); };
      break;
    case Qt::Key_F3:
      operation = [this] { m_model.stepRecords(-50); };
      break;
    case Qt::Key_F4:
      operation = [this] { m_model.positionFreely(); };
      break;
    case Qt::Key_F8:
      operation = [this] { m_model.stepRecords(50); };
      break;
    case Qt::Key_F9:
      operation = [this] { m_model.stepRecords(10); };
      break;
    case Qt::Key_F10:
      operation = [this] { m_model.stepRecords(1); };
      break;
    case Qt::Key_Escape:
      cancelWindow();
      return true;
    default:
      // Keys not listed go to the edit as normal typing.
      return false;
  }
  act(operation);
  return true;
}

bool TInpDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_edit) {
    // While a question of the window is open, no key reaches the field behind it.
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::InputMethod: {
        QWidget* modal = QApplication::activeModalWidget();
        // A question opened by the model is modal, and while it is open every key event for the
        // edit is swallowed.
        if (modal && modal != this) return true;
        break;
      }
      default:
        break;
    }
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
    // The keys of the window are not shortcuts of anyone else while the edit has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
      auto* key = static_cast<QKeyEvent*>(event);
      // The whole F1 to F10 range is claimed, including F5 to F7, which handleKey leaves to the
      // edit.
      if (key->key() == Qt::Key_Escape || (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F10)) {
        event->accept();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void RunDataEntry(QWidget* parent, InputModel& model, Ui& ui, TInpDlg::HelpHandler help, PrintRequest print) {
  // Both handlers are set before exec, which blocks until the window closes.
  TInpDlg dialog(model, ui, parent);
  dialog.setHelpHandler(std::move(help));
  dialog.setPrintRequest(std::move(print));
  dialog.exec();
}

}  // namespace veltrix

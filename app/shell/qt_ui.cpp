/*
 * Implements the Qt side of the program's user-interface calls. Message boxes and the list, value,
 * file and path dialogs run modally over the active modal widget, or else over the parent.
 * Progress boxes and cancel dialogs stay open in two stacks and are closed newest first. Text
 * shown to the user passes through toDisplayText. Beep and terminate handlers, when set, replace
 * the default behaviour.
 */
#include "app/shell/qt_ui.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "app/directtests/value_dialogs.h"
#include "app/shell/esc_dialog.h"
#include "app/shell/file_dialog_frame.h"
#include "app/shell/info_box.h"
#include "app/shell/path_dialog.h"
#include "app/shell/qt_text.h"
#include "app/shell/select_box_dialog.h"

namespace veltrix {

namespace {

// A message box that goes where the placement hint says once it knows its size.
class PlacedMessageBox : public QMessageBox {
 public:
  PlacedMessageBox(QWidget* owner, int hint) : QMessageBox(owner), m_owner(owner), m_hint(hint) {}

 protected:
  // The base show event runs first, so the box's layout and size are settled before it is placed.
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    placeMessageBox(this, m_owner, m_hint);
  }

 private:
  QWidget* m_owner;
  int m_hint;
};

}  // namespace

// "\r\n" is replaced before a lone '\r': "a\r\nb" becomes "a\nb", while the reverse order would
// give "a\n\nb".
QString toDisplayText(std::string_view text) {
  QString shown = toQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

QtUi::QtUi(QWidget* parent) : m_parent(parent) {}

QtUi::~QtUi() {
  // data() is null for a window already destroyed elsewhere, and deleting null does nothing.
  for (const QPointer<TInfoBox>& box : m_progressBoxes) delete box.data();
  for (const QPointer<TEscDlg>& dialog : m_cancelDialogs) delete dialog.data();
}

// The newest open box is at the back; nullptr when none is open.
TInfoBox* QtUi::progressBox() const {
  return m_progressBoxes.empty() ? nullptr : m_progressBoxes.back().data();
}

TEscDlg* QtUi::cancelDialog() const {
  return m_cancelDialogs.empty() ? nullptr : m_cancelDialogs.back().data();
}

// Opening over the active modal window keeps a new dialog above it rather than behind it.
QWidget* QtUi::owner() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return m_parent;
}

// The result is true only when the Yes/OK button was clicked. For Confirm and Warning, Escape
// clicks the other button and gives false. For Error, Fatal and Information, Escape clicks OK and
// gives true.
bool QtUi::doMessage(BoxKind kind, std::string_view text, int placementHint) {
  PlacedMessageBox box(owner(), placementHint);
  box.setWindowTitle(toQString(m_title));
  box.setTextFormat(Qt::PlainText);
  box.setText(toDisplayText(text));
  QPushButton* yes = nullptr;
  switch (kind) {
    case BoxKind::Confirm: {
      box.setIcon(QMessageBox::Question);
      yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
      QPushButton* no = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
      box.setDefaultButton(yes);
      box.setEscapeButton(no);
      break;
    }
    case BoxKind::Correction:
      // Escape or closing the box answers Yes: the value is refused and the user corrects it.
      box.setIcon(QMessageBox::Question);
      yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
      box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
      box.setDefaultButton(yes);
      box.setEscapeButton(yes);
      break;
    case BoxKind::Warning: {
      box.setIcon(QMessageBox::Warning);
      yes = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
      QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
      box.setDefaultButton(yes);
      box.setEscapeButton(cancel);
      break;
    }
    case BoxKind::Error:
    case BoxKind::Fatal:
    case BoxKind::Information:
      box.setIcon(kind == BoxKind::Information ? QMessageBox::Information : QMessageBox::Critical);
      yes = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
      box.setDefaultButton(yes);
      box.setEscapeButton(yes);
      break;
  }
  box.exec();
  return box.clickedButton() == yes;
}

void QtUi::doBeep() {
  if (m_beep)
    m_beep();
  else
    QApplication::beep();
}

// A set terminate handler replaces both the event-loop exit and the process exit.
void QtUi::doTerminate() {
  if (m_terminate) {
    m_terminate();
    return;
  }
  QCoreApplication::exit(kFatalExitCode);
  // Before the event loop runs (during start-up) exit() has nothing to end.
  if (QThread::currentThread()->loopLevel() == 0) std::exit(kFatalExitCode);
}

int QtUi::doSelectFromList(const ListRequest& request, int placementHint) {
  // Beeps from the list dialog go through doBeep, so a set beep handler applies there too.
  TSelBxDlg dialog(owner(), request, m_help, [this] { doBeep(); });
  dialog.setPlacementHint(placementHint);
  // Cancelling or closing the dialog gives kListCancelled instead of an index.
  if (dialog.exec() != QDialog::Accepted) return kListCancelled;
  return dialog.chosenIndex();
}

bool QtUi::doValueDialog(ValueDialog& dialog, int placementHint) {
  // The view is destroyed when the function returns, after exec has finished.
  const std::unique_ptr<TValueDlg> view = makeValueDialog(dialog, owner());
  view->setHelpHandler(m_help);
  view->setPlacementHint(placementHint);
  return view->exec() == QDialog::Accepted;
}

std::optional<std::string> QtUi::doSelectFile(const FileRequest& request) {
  TDlgFFrame dialog(owner(), *this, request, m_help);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.chosenName();
}

std::optional<std::string> QtUi::doChoosePath(const PathRequest& request) {
  TPathDlg dialog(owner(), request, m_help);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.chosenDirectory();
}

void QtUi::doOpenProgress(std::string_view caption, std::string_view text, int placementHint) {
  auto* box = new TInfoBox(owner(), toQString(caption), toDisplayText(text));
  // The stack owns the box until doCloseProgress or the destructor deletes it.
  m_progressBoxes.emplace_back(box);
  box->showNow(placementHint);
}

// Closes only the newest box; with none open it does nothing.
void QtUi::doCloseProgress() {
  if (m_progressBoxes.empty()) return;
  delete m_progressBoxes.back().data();
  m_progressBoxes.pop_back();
}

void QtUi::doOpenCancelDialog(std::string_view message, CancelMode mode, bool showButton) {
  auto* dialog = new TEscDlg(owner(), toDisplayText(message), mode, showButton);
  m_cancelDialogs.emplace_back(dialog);
  // The dialog's cancel action reaches requestCancel, which the running work can then see.
  dialog->setCancelHandler([this] { requestCancel(); });
  placeDialog(dialog, dialog->parentWidget(), 0);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  // Paints the dialog before the caller's work starts, without yet handling clicks or keys.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUi::doProcessPendingInput() {
  // Unlike the call at the end of doOpenCancelDialog, this one handles user input too, so a click
  // on the cancel button is delivered here.
  QCoreApplication::processEvents();
}

// The mode is not used; without an open cancel dialog the value is dropped.
void QtUi::doShowCancelValue(CancelMode, double value) {
  if (TEscDlg* dialog = cancelDialog()) dialog->showValue(value);
}

void QtUi::doCloseCancelDialog() {
  if (m_cancelDialogs.empty()) return;
  delete m_cancelDialogs.back().data();
  m_cancelDialogs.pop_back();
}

}  // namespace veltrix

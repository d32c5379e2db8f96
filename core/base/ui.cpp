/*
 * Each message box, value dialog, list and progress box takes the placement hint through
 * takePlacementHint, so a hint set before a call reaches that box only. File and path dialogs take
 * none, so a hint set before them waits for the next box. Progress boxes and cancel dialogs are
 * counted separately, and the ready flag comes back only when both counts are zero.
 */
#include "core/base/ui.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace veltrix {

// Read and reset: a hint of 4 set before error() places that box, and the next box gets 0.
int Ui::takePlacementHint() {
  const int hint = m_flags.placementHint;
  m_flags.placementHint = 0;
  return hint;
}

bool Ui::confirm(std::string_view text) {
  return doMessage(BoxKind::Confirm, text, takePlacementHint());
}

bool Ui::confirmCorrection(std::string_view text) {
  return doMessage(BoxKind::Correction, text, takePlacementHint());
}

void Ui::error(std::string_view text) {
  doBeep();
  doMessage(BoxKind::Error, text, takePlacementHint());
}

void Ui::information(std::string_view text) {
  doMessage(BoxKind::Information, text, takePlacementHint());
}

bool Ui::warning(std::string_view text) {
  return doMessage(BoxKind::Warning, text, takePlacementHint());
}

void Ui::fatal(std::string_view text) {
  std::string full(text);
  full += kFatalSuffix;
  doBeep();
  doMessage(BoxKind::Fatal, full, takePlacementHint());
  // The box comes before doTerminate, so the message is shown before the program ends.
  doTerminate();
}

bool Ui::valueDialog(ValueDialog& dialog) {
  return doValueDialog(dialog, takePlacementHint());
}

int Ui::selectFromList(const ListRequest& request) {
  // Returns before the hint is taken, so the hint stays for the next box.
  if (request.items.empty()) return kListEmpty;
  ListRequest clamped = request;
  // Example: with five items, a startIndex of 9 gives 4 and -3 gives 0.
  clamped.startIndex = std::clamp(request.startIndex, 0, static_cast<int>(request.items.size()) - 1);
  const int chosen = doSelectFromList(clamped, takePlacementHint());
  // Any answer from the front end outside the list counts as cancelled.
  if (chosen < 0 || chosen >= static_cast<int>(request.items.size())) return kListCancelled;
  return chosen;
}

std::optional<std::string> Ui::selectFile(const FileRequest& request) {
  return doSelectFile(request);
}

std::optional<std::string> Ui::choosePath(const PathRequest& request) {
  return doChoosePath(request);
}

void Ui::openProgress(std::string_view caption, std::string_view text) {
  m_flags.ready = false;
  ++m_openProgressBoxes;
  doOpenProgress(caption, text, takePlacementHint());
}

void Ui::closeProgress() {
  // A close without a matching open is ignored, so the count never goes below zero.
  if (m_openProgressBoxes == 0) return;
  --m_openProgressBoxes;
  doCloseProgress();
  // Example: a progress box opened inside a cancel dialog leaves ready unset when it closes, until
  // the cancel dialog closes too.
  if (m_openProgressBoxes == 0 && m_openCancelDialogs == 0) m_flags.ready = true;
}

void Ui::openCancelDialog(std::string_view message, CancelMode mode, bool showButton) {
  m_flags.ready = false;
  // Without this, a cancel left over from an earlier dialog would end the new loop at once.
  m_flags.cancelRequested = false;
  m_cancelMode = mode;
  ++m_openCancelDialogs;
  doOpenCancelDialog(message.substr(0, 80), mode, showButton);
}

void Ui::updateCancelDialog(double value) {
  if (m_openCancelDialogs == 0) return;
  // This runs even for ignored values, so polling with -1 still lets the cancel button through.
  doProcessPendingInput();
  if (!(value >= 0)) return;  // negative values (and NaN) leave the display as it is
  // Example: 42.6 is shown as 43 and 130 as 100; Counter values are passed on unrounded.
  if (m_cancelMode == CancelMode::Percent) value = std::min(std::nearbyint(value), 100.0);
  doShowCancelValue(m_cancelMode, value);
}

void Ui::closeCancelDialog() {
  if (m_openCancelDialogs == 0) return;
  --m_openCancelDialogs;
  doCloseCancelDialog();
  if (m_openProgressBoxes == 0 && m_openCancelDialogs == 0) m_flags.ready = true;
}

}  // namespace veltrix

// Where message boxes and dialogs appear: on the screen of their owner, at the position a placement
// hint gives. Used by the Qt port of the Ui and by the dialogs it creates, so that the dialogs need
// nothing of the port itself.
#pragma once

class QScreen;
class QWidget;

namespace veltrix {

// The screen a window of this owner appears on, and where it goes on it for a placement hint.
QScreen* screenOf(const QWidget* owner);
void placeMessageBox(QWidget* box, const QWidget* owner, int hint);
void placeDialog(QWidget* dialog, const QWidget* owner, int hint);

}  // namespace veltrix

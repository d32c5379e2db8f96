/*
 * The placement rules turn a hint and the window's outer size into a position inside the owner's
 * available screen area; these functions take both sizes from Qt and move the window by that
 * area's top-left corner.
 */
#include "app/shell/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "core/shell/placement.h"

namespace veltrix {

namespace {

QRect screenArea(const QWidget* owner) {
  QScreen* screen = screenOf(owner);
  // Without any screen, an area of 800 by 600 at the origin is assumed.
  return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

ScreenSize sizeOf(const QSize& size) {
  return {size.width(), size.height()};
}

// The outer size with the window frame, which the widget learns only some time after it is shown.
ScreenSize outerSize(const QWidget* window) {
  QSize size = window->size();
  // Without a native window yet the frame is unknown, and the client size alone is used.
  if (const QWindow* handle = window->windowHandle()) {
    const QMargins frame = handle->frameMargins();
    size += QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
  }
  return sizeOf(size);
}

}  // namespace

QScreen* screenOf(const QWidget* owner) {
  if (owner && owner->screen()) return owner->screen();
  return QGuiApplication::primaryScreen();
}

void placeMessageBox(QWidget* box, const QWidget* owner, int hint) {
  const QRect area = screenArea(owner);
  const ScreenPoint at = messageBoxPosition(hint, sizeOf(area.size()), outerSize(box));
  // The position is relative to the area: at.x of 100 on an area starting at x 1920 moves the box
  // to x 2020.
  box->move(area.topLeft() + QPoint(at.x, at.y));
}

void placeDialog(QWidget* dialog, const QWidget* owner, int hint) {
  const QRect area = screenArea(owner);
  const ScreenPoint at = dialogPosition(hint, sizeOf(area.size()), outerSize(dialog));
  dialog->move(area.topLeft() + QPoint(at.x, at.y));
}

}  // namespace veltrix

/*
 * Carries out the core's Canvas calls on a QPainter, turning FontSpec, Color and PenStyle values
 * into Qt fonts, colours, pens and brushes. The FontSpec and its QFont are held side by side and
 * change together in setFont, so measuring and drawing always use the same font. Without a painter
 * every state and drawing call returns at once, while measuring still works on the device chosen
 * by device(). Text arrives as Windows-1252 and is converted at each call; drawText and
 * drawTextRotated add the font's ascent to the given position to reach the baseline QPainter draws
 * on.
 */
#include "gui/qt_canvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPolygon>
#include <QRect>

#include "core/shell/sys_params.h"
#include "gui/qt_text.h"

namespace veltrix {

namespace {

// A value outside these cases falls through to a solid line.
Qt::PenStyle toQtPenStyle(PenStyle style) {
  switch (style) {
    case PenStyle::Solid:
      return Qt::SolidLine;
    case PenStyle::Dash:
      return Qt::DashLine;
    case PenStyle::Dot:
      return Qt::DotLine;
    case PenStyle::DashDot:
      return Qt::DashDotLine;
    case PenStyle::None:
      return Qt::NoPen;
  }
  return Qt::SolidLine;
}

// Outlines lie inside the rectangle, whose right and bottom are exclusive: a pen of width 1 drawn
// around QRect(x, y, w - 1, h - 1) covers exactly w by h pixels.
QRect outlineRect(const Rect& rect) {
  // For left 10 and width 5 the QRect has width 4, and the pen outline then covers pixels 10
  // through 14.
  return QRect(rect.left, rect.top, rect.width() - 1, rect.height() - 1);
}

}  // namespace

// This constructor sets no painter, so every drawing call returns early and only the metrics work.
QtCanvas::QtCanvas(const QPaintDevice* measureDevice)
    : m_measureDevice(measureDevice), m_qfont(toQFont(m_font)) {}

// Sets the painter's font at once, so text drawn before any setFont uses the same default font
// that the metrics measure.
QtCanvas::QtCanvas(QPainter& painter) : m_painter(&painter), m_qfont(toQFont(m_font)) {
  m_painter->setFont(m_qfont);
}

QFont QtCanvas::toQFont(const FontSpec& font) {
  QFont qfont(toQString(font.name));
  // A positive pixel height wins over the point size; with neither positive the point size becomes
  // 1, because Qt refuses point sizes of zero or less.
  if (font.pixelHeight > 0)
    qfont.setPixelSize(font.pixelHeight);
  else
    qfont.setPointSize(font.pointSize > 0 ? font.pointSize : 1);
  qfont.setBold(font.bold);
  qfont.setItalic(font.italic);
  qfont.setUnderline(font.underline);
  return qfont;
}

QColor QtCanvas::toQColor(Color color) {
  // The button-face marker is checked before unpacking, so it takes the palette colour instead of
  // being read as RGB.
  if (color == kButtonFaceColor) return QGuiApplication::palette().color(QPalette::Button);
  // For 0x00336699 the channels are 0x33, 0x66 and 0x99; the top byte is ignored.
  return QColor(static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>(color & 0xFF));
}

Color QtCanvas::fromQColor(const QColor& color) {
  // toRgb converts a colour held in another colour model first, so red, green and blue are read
  // correctly; alpha is dropped.
  const QColor rgb = color.toRgb();
  return (static_cast<Color>(rgb.red()) << 16) | (static_cast<Color>(rgb.green()) << 8) |
         static_cast<Color>(rgb.blue());
}

const QPaintDevice* QtCanvas::device() const {
  // With a painter its own device is measured. Otherwise the measure device is used, and when that
  // is null QFontMetrics measures as for the screen.
  return m_painter != nullptr ? m_painter->device() : m_measureDevice;
}

int QtCanvas::textWidth(std::string_view text) {
  const QFontMetrics metrics(m_qfont, device());
  return metrics.horizontalAdvance(toQString(text));
}

// The text is ignored: every line gets the font's line height, not the height of the text's own
// glyphs.
int QtCanvas::textHeight(std::string_view) {
  const QFontMetrics metrics(m_qfont, device());
  return metrics.height();
}

void QtCanvas::setFont(const FontSpec& font) {
  m_font = font;
  m_qfont = toQFont(font);
  if (m_painter != nullptr) m_painter->setFont(m_qfont);
}

void QtCanvas::setPen(Color color, int width, PenStyle style) {
  if (m_painter == nullptr) return;
  QPen pen(toQColor(color));
  // Qt draws a width of 0 as a cosmetic pen one pixel wide.
  pen.setWidth(width);
  pen.setStyle(toQtPenStyle(style));
  m_painter->setPen(pen);
}

void QtCanvas::setBrush(Color color, bool solid) {
  if (m_painter == nullptr) return;
  if (solid)
    m_painter->setBrush(toQColor(color));
  else
    m_painter->setBrush(Qt::NoBrush);
}

void QtCanvas::setBrushPattern(Color color, FillPattern pattern) {
  if (m_painter == nullptr) return;
  // Indexed by the FillPattern value, so this order must follow the order of that enumeration.
  static constexpr Qt::BrushStyle kStyles[] = {Qt::SolidPattern, Qt::DiagCrossPattern, Qt::CrossPattern,
                                               Qt::VerPattern,   Qt::BDiagPattern,     Qt::HorPattern,
                                               Qt::FDiagPattern, Qt::NoBrush};
  m_painter->setBrush(QBrush(toQColor(color), kStyles[static_cast<int>(pattern)]));
}

void QtCanvas::drawLine(Point from, Point to) {
  if (m_painter == nullptr) return;
  m_painter->drawLine(from.x, from.y, to.x, to.y);
}

void QtCanvas::drawRect(const Rect& rect) {
  // Empty or inverted rectangles draw nothing, which keeps outlineRect from producing a negative
  // size.
  if (m_painter == nullptr || rect.width() <= 0 || rect.height() <= 0) return;
  m_painter->drawRect(outlineRect(rect));
}

void QtCanvas::fillRect(const Rect& rect, Color color) {
  if (m_painter == nullptr || rect.width() <= 0 || rect.height() <= 0) return;
  // Fills the full w by h with the given colour, unlike the outlines, and leaves the brush
  // unchanged.
  m_painter->fillRect(QRect(rect.left, rect.top, rect.width(), rect.height()), toQColor(color));
}

void QtCanvas::drawPolygon(std::span<const Point> points) {
  if (m_painter == nullptr || points.empty()) return;
  QPolygon polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const Point& p : points) polygon << QPoint(p.x, p.y);
  m_painter->drawPolygon(polygon);
}

void QtCanvas::drawEllipse(const Rect& bounds) {
  if (m_painter == nullptr || bounds.width() <= 0 || bounds.height() <= 0) return;
  m_painter->drawEllipse(outlineRect(bounds));
}

void QtCanvas::drawText(int x, int y, std::string_view text, const Rect& clip) {
  if (m_painter == nullptr || text.empty() || clip.width() <= 0 || clip.height() <= 0) return;
  // save and restore bracket the clip and pen changes, so the caller's pen and clipping return
  // afterwards.
  m_painter->save();
  const QRect clipRect(clip.left, clip.top, clip.width(), clip.height());
  // An existing clip is intersected, so the text stays inside both that clip and this box; with no
  // clip the box simply replaces it.
  m_painter->setClipRect(clipRect, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  m_painter->setPen(toQColor(m_font.color));
  const QFontMetrics metrics(m_qfont, device());
  // The given y is the top of the text box; adding the ascent moves it down to the baseline.
  m_painter->drawText(x, y + metrics.ascent(), toQString(text));
  m_painter->restore();
}

void QtCanvas::drawTextRotated(int x, int y, std::string_view text) {
  if (m_painter == nullptr || text.empty()) return;
  m_painter->save();
  m_painter->setPen(toQColor(m_font.color));
  const QFontMetrics metrics(m_qfont, device());
  // Turned about the box's bottom-left corner: the baseline runs upwards at the right of the box.
  m_painter->translate(x + metrics.ascent(), y + metrics.horizontalAdvance(toQString(text)));
  m_painter->rotate(-90);
  m_painter->drawText(0, 0, toQString(text));
  m_painter->restore();
}

}  // namespace veltrix

/*
 * Implements the drawing layer. One of the three begin calls fixes the device, scale factor,
 * picture size and, for a printer, the page offset and stretch; initialise then clears the picture
 * and resets the clip, pen and font. Each drawing call works in picture device units with y
 * upwards, checks against m_clip and converts through toDevice, which flips y, applies offset and
 * stretch, and clamps. The lookups map element indices to the colours, patterns, dashes and
 * symbols of the stored GraphSettings, moving to the second half of a table in monochrome.
 * ComputeAxisScale and PrinterScale are free functions that use no plot state.
 */
#include "core/graphics/plot.h"

#include <algorithm>
#include <cmath>

namespace veltrix {

namespace {

// Colours of the window system, by their number 1..16 (a picture element may name one by -number).
constexpr std::array<Color, 17> kSystemColours = {0x000000, 0xC8C8C8, 0x3A6EA5, 0x000080, 0x808080, 0xF0F0F0,
                                                  0xFFFFFF, 0x646464, 0x000000, 0x000000, 0xFFFFFF, 0xB4B4B4,
                                                  0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0};

// Indexed by a settings line style clamped to 1..6, so lineStyle never selects entry 0.
constexpr std::array<DashStyle, 7> kDashes = {DashStyle{0, 0, 0}, DashStyle{0, 0, 0}, DashStyle{7, 7, 7},
                                              DashStyle{2, 2, 2}, DashStyle{6, 2, 2}, DashStyle{7, 2, 4},
                                              DashStyle{6, 2, 6}};

// NaN, the only value unequal to itself, maps to 0. Every other value, infinities included, is
// held to four times kMaxSide either side and rounded, so it always fits an int.
int clampCoordinate(double v) {
  constexpr double kLimit = 4.0 * TPlot::kMaxSide;
  if (!(v == v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, -kLimit, kLimit)));
}

}  // namespace

// Example: 3..47 widens to 2.56..47.44, then starts at 0; the range 47.44 gives step 10, start 0
// and 5 intervals, so the axis is 0..50 with 0 decimals.
AxisScale ComputeAxisScale(double m, double big) {
  AxisScale a;
  if (!std::isfinite(m) || !std::isfinite(big)) {
    m = 0;
    big = 1;
  }
  // 1. Widen by 1% where that keeps the sign, or open a range of one value.
  if (m < big) {
    // A bound moves only if its sign is unchanged; a bound at exactly zero stays, because the
    // product is then 0.
    const double d = (big - m) * 0.01;
    if ((m - d) * m > 0) m -= d;
    if ((big + d) * big > 0) big += d;
  } else {
    // Equal or reversed bounds become m-1..m+1, so 5..5 becomes 4..6.
    big = m + 1;
    m = m - 1;
  }
  // 2. Let an axis near zero start (or end) there.
  if (m > 0 && m < 0.22 * big) m = 0;
  if (big < 0 && big > 0.22 * m) big = 0;
  // 3.
  double range = big - m;
  if (range < 1e-10) {
    big = m + 1;
    range = 1;
  }
  // 4. Step: a power of ten below the range.
  double e = std::log10(range);
  // Makes trunc act as a floor for small ranges: range 0.05 gives log -1.30, then -2.30, truncated
  // to -2, so the step is 0.01 rather than 0.1.
  if (e < 0) e -= 1;
  e = std::trunc(e);
  double step = std::pow(10.0, e);
  // 5. Finer steps for a range of few decades.
  if (range / step < 3) {
    e -= 1;
    step *= range / step < 1.1 ? 0.2 : 0.5;
  }
  // 6.
  double k = std::trunc(m / step + 0.001);
  // trunc rounds toward zero, so a negative start moves down one step to stay at or below m.
  if (m < 0) k -= 1;
  a.start = k * step;
  // 7.
  double n = std::trunc(std::fabs(big - a.start) / step - 0.001) + 1;
  // More than ten intervals halves the count and doubles the step; 11 intervals become 6, which
  // can overshoot big.
  if (n > 10) {
    n = std::floor((n + 1) / 2);
    step *= 2;
  }
  a.intervals = static_cast<int>(std::clamp(n, 1.0, 1000.0));
  a.end = a.start + a.intervals * step;
  // 9.
  a.decimals = std::max(0, static_cast<int>(std::lround(-e)));
  if ((a.start < 0 && a.end > 0) || (a.start > 0 && a.end < 0)) ++a.decimals;
  return a;
}

// Example: a 4800 x 6800 portrait page gives area 4320 x 6120 at (240, 340). For a 640 x 480
// picture, fx = 6 and fy = 12, so the factor is clamped to 10.
PrinterMapping PrinterScale(int pictureWidth, int pictureHeight, int pageWidth, int pageHeight,
                            bool landscape) {
  PrinterMapping p;
  p.width = static_cast<int>(std::lround(0.9 * pageWidth));
  p.height = static_cast<int>(std::lround(0.9 * pageHeight));
  p.left = pageWidth / 20;
  p.top = landscape ? pageHeight / 15 : pageHeight / 20;
  // A picture side of zero or less counts as factor 1 in that direction.
  const int fx = pictureWidth > 0 ? p.width / pictureWidth : 1;
  const int fy = pictureHeight > 0 ? p.height / pictureHeight : 1;
  p.factor = std::clamp(std::max(fx, fy), 1, TPlot::kMaxFactor);
  return p;
}

void TPlot::beginScreen(int width, int height, const GraphSettings& settings, bool monochrome,
                        int pixelsPerInch) {
  // beginBitmap sets the device to Bitmap, so the screen device is set only after it returns.
  beginBitmap(width, height, settings, 1, monochrome, pixelsPerInch);
  m_device = PlotDevice::Screen;
}

void TPlot::beginBitmap(int width, int height, const GraphSettings& settings, int factor, bool monochrome,
                        int pixelsPerInch) {
  m_device = PlotDevice::Bitmap;
  m_settings = settings;
  m_factor = std::clamp(factor, 1, kMaxFactor);
  // Each side is held to kMaxSide before the factor multiplies it.
  m_width = std::clamp(width, 0, kMaxSide) * m_factor;
  m_height = std::clamp(height, 0, kMaxSide) * m_factor;
  m_mono = monochrome;
  m_ppi = std::clamp(pixelsPerInch, 24, 2400);
  // Screen and bitmap draw at the origin with no stretch.
  m_left = m_top = 0;
  m_sx = m_sy = 1;
  initialise();
}

void TPlot::beginPrinter(int width, int height, const GraphSettings& settings, const PrinterMapping& mapping,
                         bool monochrome, int printerColours, int pixelsPerInch) {
  m_device = PlotDevice::Printer;
  m_settings = settings;
  m_factor = std::clamp(mapping.factor, 1, kMaxFactor);
  m_width = std::clamp(width, 0, kMaxSide) * m_factor;
  m_height = std::clamp(height, 0, kMaxSide) * m_factor;
  m_mono = monochrome || printerColours < 3;
  m_ppi = std::clamp(pixelsPerInch, 24, 2400);
  m_left = mapping.left;
  m_top = mapping.top;
  // The stretch fits the factor-scaled picture onto the mapping's area; 640 wide at factor 6 is
  // 3840, and on a 4320-wide area that gives m_sx = 1.125.
  m_sx = m_width > 0 ? static_cast<double>(mapping.width) / m_width : 1;
  m_sy = m_height > 0 ? static_cast<double>(mapping.height) / m_height : 1;
  initialise();
}

void TPlot::initialise() {
  m_penWidth = normalPen();
  // The clip covers the whole picture, and the saved copy matches it, so restoreClip before any
  // saveClip returns to the full picture.
  m_clip = {0, 0, std::max(0, m_width - 1), std::max(0, m_height - 1)};
  m_savedClip = m_clip;
  setBaseFont();
  if (m_width > 0 && m_height > 0) {
    // Because y is flipped, picture point (0, height-1) is the device top-left corner. The fill
    // paints the whole picture in colour 0, and only if the picture has area.
    const Point a = toDevice(0, m_height - 1);
    const Point b = toDevice(m_width - 1, 0);
    m_canvas.fillRect({a.x, a.y, b.x + 1, b.y + 1}, colour(0));
  }
  setPenColour(1);
}

Point TPlot::toDevice(int x, int y) const {
  const double dx = m_left + x * m_sx;
  // y = 0 is the bottom row; with height 480 it lands on device row 479 before the offset and
  // stretch.
  const double dy = m_top + (m_height - 1 - static_cast<double>(y)) * m_sy;
  return {clampCoordinate(dx), clampCoordinate(dy)};
}

Color TPlot::colour(int index) const {
  // In monochrome, indices -16, 0 and 21 or above give white and every other index gives black.
  if (m_mono) return (index == -16 || index == 0 || index >= 21) ? 0xFFFFFF : 0x000000;
  // Out-of-range indices fall back to colour 1. Negative indices pick from the system table by
  // their magnitude.
  if (index < -16 || index > 30) index = 1;
  if (index < 0) return kSystemColours[static_cast<std::size_t>(-index)];
  return m_settings.colours[static_cast<std::size_t>(index)];
}

FillPattern TPlot::fill(int index) const {
  if (index < 1 || index > 6) return FillPattern::Solid;
  // Monochrome reads the table's entries 7..12 instead of 1..6, and the stored value is clamped to
  // 0..7 before the cast.
  const int entry = m_settings.fillPattern[static_cast<std::size_t>(index - 1 + (m_mono ? 6 : 0))];
  return static_cast<FillPattern>(std::clamp(entry, 0, 7));
}

DashStyle TPlot::lineStyle(int index) const {
  if (index < 1 || index > 6) return kDashes[1];
  const int entry = m_settings.lineStyle[static_cast<std::size_t>(index - 1 + (m_mono ? 6 : 0))];
  // Out-of-range entries are clamped to 1..6; an index outside 1..6 gets kDashes[1].
  return kDashes[static_cast<std::size_t>(std::clamp(entry, 1, 6))];
}

int TPlot::symbolOf(int series) const {
  // The series number is clamped, so numbers outside 1..6 use the first or the sixth entry.
  return m_settings.seriesSymbol[static_cast<std::size_t>(std::clamp(series, 1, 6) - 1)];
}

int TPlot::seriesColour(int series) const {
  return m_settings.seriesColour[static_cast<std::size_t>(std::clamp(series, 1, 6) - 1)];
}

void TPlot::applyPen() {
  // The pen width is scaled by the smaller printer stretch and never drops below one device unit.
  m_canvas.setPen(m_pen, std::max(1, static_cast<int>(std::lround(m_penWidth * std::min(m_sx, m_sy)))),
                  PenStyle::Solid);
}

void TPlot::setPenColour(int index) {
  setPenColourValue(colour(index));
}

void TPlot::setPenColourValue(Color c) {
  m_pen = c;
  applyPen();
}

void TPlot::setPenWidth(int width) {
  m_penWidth = std::max(1, width);
  applyPen();
}

void TPlot::setFill(int colourIndex, int patternIndex) {
  m_canvas.setBrushPattern(colour(colourIndex), fill(patternIndex));
}

int TPlot::textSize(int kind) const {
  const int size = m_settings.textSize[static_cast<std::size_t>(std::clamp(kind, 0, 3))];
  // Points become pixels at m_ppi and are then scaled by the factor; 10 points at 96 ppi gives 13,
  // or 26 at factor 2.
  return static_cast<int>(std::lround(m_ppi * size / 72.0)) * m_factor;
}

void TPlot::setTextKind(int kind) {
  kind = std::clamp(kind, 0, 3);
  m_font.name = m_settings.fontName;
  // The pixel height also takes the printer's vertical stretch, at least 1.
  m_font.pixelHeight = std::max(1, static_cast<int>(std::lround(textSize(kind) * m_sy)));
  m_font.pointSize = m_settings.textSize[static_cast<std::size_t>(kind)];
  m_font.bold = m_settings.textBold[static_cast<std::size_t>(kind)];
  m_canvas.setFont(m_font);
}

void TPlot::setBaseFont() {
  m_font = FontSpec{};
  m_font.name = m_settings.fontName;
  m_font.pointSize = 8;
  // Example: 96 ppi gives lround(10.67) = 11, then times the factor and m_sy.
  m_font.pixelHeight = std::max(1, static_cast<int>(std::lround(std::lround(m_ppi / 9.0) * m_factor * m_sy)));
  m_font.color = colour(1);
  m_canvas.setFont(m_font);
}

void TPlot::setFontColour(int index) {
  m_font.color = colour(index);
  m_canvas.setFont(m_font);
}

void TPlot::setClip(const ClipRect& clip) {
  // Corners may come in any order and are held to the picture. A rectangle wholly outside it
  // leaves left above right, or bottom above top, and then inside is false everywhere.
  m_clip = {std::max(0, std::min(clip.left, clip.right)), std::max(0, std::min(clip.bottom, clip.top)),
            std::min(m_width - 1, std::max(clip.left, clip.right)),
            std::min(m_height - 1, std::max(clip.bottom, clip.top))};
}

bool TPlot::inside(int x, int y) const {
  return x >= m_clip.left && x <= m_clip.right && y >= m_clip.bottom && y <= m_clip.top;
}

void TPlot::vLine(int x, int y1, int y2) {
  if (x < m_clip.left || x > m_clip.right) return;
  // The span is cut to the clip rectangle, and endpoints may be given in either order.
  int lo = std::max(std::min(y1, y2), m_clip.bottom);
  int hi = std::min(std::max(y1, y2), m_clip.top);
  if (lo > hi) return;
  m_canvas.drawLine(toDevice(x, lo), toDevice(x, hi));
}

void TPlot::hLine(int x1, int x2, int y) {
  if (y < m_clip.bottom || y > m_clip.top) return;
  int lo = std::max(std::min(x1, x2), m_clip.left);
  int hi = std::min(std::max(x1, x2), m_clip.right);
  if (lo > hi) return;
  m_canvas.drawLine(toDevice(lo, y), toDevice(hi, y));
}

void TPlot::line(int x1, int y1, int x2, int y2) {
  // An endpoint outside the clip rectangle drops the whole line; there is no partial clipping.
  if (!inside(x1, y1) || !inside(x2, y2)) return;
  m_canvas.drawLine(toDevice(x1, y1), toDevice(x2, y2));
}

void TPlot::frame(const ClipRect& r) {
  hLine(r.left, r.right, r.bottom);
  hLine(r.left, r.right, r.top);
  vLine(r.left, r.bottom, r.top);
  vLine(r.right, r.bottom, r.top);
}

void TPlot::filledRect(int x1, int y1, int x2, int y2, int penIndex, int fillIndex, FillPattern pattern) {
  // Held to the picture bounds, not to m_clip.
  const int left = std::clamp(std::min(x1, x2), 0, std::max(0, m_width - 1));
  const int right = std::clamp(std::max(x1, x2), 0, std::max(0, m_width - 1));
  const int bottom = std::clamp(std::min(y1, y2), 0, std::max(0, m_height - 1));
  const int top = std::clamp(std::max(y1, y2), 0, std::max(0, m_height - 1));
  const Point a = toDevice(left, top);
  const Point b = toDevice(right, bottom);
  const Rect r{a.x, a.y, b.x + 1, b.y + 1};
  if (pattern != FillPattern::None) {
    // A pattern other than solid first paints background colour 0, so the pattern's gaps show the
    // background instead of what was drawn there before.
    if (pattern != FillPattern::Solid) m_canvas.fillRect(r, colour(0));
    m_canvas.setBrushPattern(colour(fillIndex), pattern);
    // The outline is always one device unit wide, in the penIndex colour.
    m_canvas.setPen(colour(penIndex), 1, PenStyle::Solid);
    m_canvas.drawRect(r);
    // The brush goes back to hollow, and applyPen restores the TPlot pen that the outline call
    // replaced on the canvas.
    m_canvas.setBrushPattern(colour(fillIndex), FillPattern::None);
  } else {
    m_canvas.setBrushPattern(colour(fillIndex), FillPattern::None);
    m_canvas.setPen(colour(penIndex), 1, PenStyle::Solid);
    m_canvas.drawRect(r);
  }
  applyPen();
}

void TPlot::dashedLine(int x1, int y1, int x2, int y2, const DashStyle& dash) {
  if (!inside(x1, y1) || !inside(x2, y2)) return;
  const int saved = m_penWidth;
  // Dashes use the fine pen, and the caller's width is restored at the end.
  setPenWidth(finePen());
  const double length = std::hypot(static_cast<double>(x2 - x1), static_cast<double>(y2 - y1));
  const double dashLength = dash.second * m_factor;
  const double gap = dash.gap * m_factor;
  // Pieces 0, 2, 4 use second and pieces 1, 3 use first (second if first is 0), all scaled by the
  // factor; first 6, gap 2, second 3 at factor 1 draws 3, gap 2, 6, gap 2, 3 and so on.
  const double alternate = (dash.first != 0 ? dash.first : dash.second) * m_factor;
  // A zero dash or gap, or a zero-length line, draws one solid line.
  if (dashLength <= 0 || gap <= 0 || length <= 0) {
    m_canvas.drawLine(toDevice(x1, y1), toDevice(x2, y2));
  } else {
    const double ux = (x2 - x1) / length;
    const double uy = (y2 - y1) / length;
    double walked = 0;
    int count = 0;
    // A dash needs at least one device unit, so the walk ends after length / 1 steps at most.
    while (walked < length) {
      const double piece = (count % 2 == 1) ? alternate : dashLength;
      // The last piece is cut at the end of the line.
      const double end = std::min(length, walked + piece);
      const Point a = toDevice(static_cast<int>(std::lround(x1 + ux * walked)),
                               static_cast<int>(std::lround(y1 + uy * walked)));
      const Point b = toDevice(static_cast<int>(std::lround(x1 + ux * end)),
                               static_cast<int>(std::lround(y1 + uy * end)));
      m_canvas.drawLine(a, b);
      walked = end + gap;
      ++count;
    }
  }
  setPenWidth(saved);
}

void TPlot::symbol(int x, int y, int index) {
  // Indices outside 1..10, or a centre outside the clip, draw nothing.
  if (index < 1 || index > 10 || !inside(x, y)) return;
  const int e = 3 * m_factor;
  // The whole square, 3 units times the factor either side, must be inside, so a symbol at the
  // clip edge disappears rather than being cut.
  if (!inside(x - e, y - e) || !inside(x + e, y + e)) return;
  const int saved = m_penWidth;
  setPenWidth(finePen());
  // Odd indices are filled in the pen colour; even indices are hollow.
  const bool filled = index % 2 == 1;
  m_canvas.setBrushPattern(m_pen, filled ? FillPattern::Solid : FillPattern::None);
  const Point bl = toDevice(x - e, y - e);
  const Point tr = toDevice(x + e, y + e);
  switch (index) {
    case 1:
      m_canvas.drawLine(bl, tr);
      m_canvas.drawLine(toDevice(x - e, y + e), toDevice(x + e, y - e));
      break;
    case 2:
      m_canvas.drawLine(toDevice(x - e, y), toDevice(x + e, y));
      m_canvas.drawLine(toDevice(x, y - e), toDevice(x, y + e));
      break;
    case 3:
    case 4:
      // Device y grows downwards, so tr holds the top edge and bl the bottom edge.
      m_canvas.drawRect({bl.x, tr.y, tr.x + 1, bl.y + 1});
      break;
    case 5:
    case 6: {
      const Point p[4] = {toDevice(x, y + e), toDevice(x + e, y), toDevice(x, y - e), toDevice(x - e, y)};
      m_canvas.drawPolygon(p);
      break;
    }
    case 7:
    case 8: {
      const Point p[3] = {bl, toDevice(x + e, y - e), toDevice(x, y + e)};
      m_canvas.drawPolygon(p);
      break;
    }
    // Indices 9 and 10 draw an ellipse in the square.
    default:
      m_canvas.drawEllipse({bl.x, tr.y, tr.x + 1, bl.y + 1});
      break;
  }
  // Resets the brush to hollow so that later shapes are not filled.
  m_canvas.setBrushPattern(m_pen, FillPattern::None);
  setPenWidth(saved);
}

int TPlot::textWidth(std::string_view text) {
  // Measures at most kMaxText characters, the same cut that text applies.
  return m_canvas.textWidth(text.substr(0, kMaxText));
}

int TPlot::textHeight(std::string_view text) {
  return m_canvas.textHeight(text.substr(0, kMaxText));
}

void TPlot::text(int x, int y, std::string_view text, TextAlign align) {
  text = text.substr(0, kMaxText);
  if (text.empty()) return;
  const int w = textWidth(text);
  // Centre moves the anchor left by half the width; Right moves it by the full width.
  if (align == TextAlign::Centre) x -= w / 2;
  if (align == TextAlign::Right) x -= w;
  const Point p = toDevice(x, y);
  const Point a = toDevice(0, m_height - 1);
  const Point b = toDevice(m_width - 1, 0);
  // The clip area given to the canvas is the whole picture in device units, not m_clip.
  m_canvas.drawText(p.x, p.y, text, {a.x, a.y, b.x + 1, b.y + 1});
}

void TPlot::textRotated(int x, int y, std::string_view text) {
  text = text.substr(0, kMaxText);
  if (text.empty()) return;
  const int w = textWidth(text);
  // Upward text starting w/2 below y ends w/2 above it, so it is centred on y.
  const Point p = toDevice(x, y + w / 2);
  m_canvas.drawTextRotated(p.x, p.y, text);
}

}  // namespace veltrix

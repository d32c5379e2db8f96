/*
 * Renders a picture model onto a TPlot in one pass. A Renderer first picks world ranges and tick
 * sets for both axes. It then lays out the plot rectangle, either from measured titles, footers,
 * axis labels and legend or from given percentages. It draws the frame, axes, titles and footers,
 * then the data clipped to that rectangle, and the legend last. The drawing methods all read the
 * layout state (m_r, the world ranges, the tick sets), so run must fill it before drawing, and the
 * legend also needs m_footerTop from footers.
 */
#include "core/graphics/plot_b.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/stats/number_format.h"

namespace veltrix {

namespace {

// Upper bound on tick intervals per axis: label settings that need more fall back to the automatic
// scale, and a scale that still needs more gets no ticks at all.
constexpr int kMaxTicks = 1000;

// A scale along one axis: tick positions and their labels.
struct Ticks {
  // Tick i sits at from + i * step; decimals is the label's digit count, held to 0..9 by ticksFor.
  double from = 0;
  double to = 1;
  double step = 1;
  int count = 0;  // ticks from, from + step, ..., at most kMaxTicks + 1
  int decimals = 0;
};

// Splits text at '\n' into at most maxLines lines, dropping every '\r' so "\r\n" breaks once;
// empty lines between breaks are kept but an empty remainder is not. Example: "a\n\nb" gives "a",
// "", "b", while "a\n" gives just "a".
std::vector<std::string> lines(std::string_view text, int maxLines) {
  std::vector<std::string> result;
  std::string current;
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      result.push_back(current);
      current.clear();
      if (static_cast<int>(result.size()) == maxLines) return result;
      continue;
    }
    current += c;
  }
  if (!current.empty()) result.push_back(current);
  // Matters only when maxLines is zero, since the loop itself returns as soon as a break fills the
  // limit.
  if (static_cast<int>(result.size()) > maxLines) result.resize(static_cast<std::size_t>(maxLines));
  return result;
}

// Axis types 3 and anything above 98 get no axis line, ticks, labels or layout margin.
bool noAxis(const PicAxis& a) {
  return a.type == 3 || a.type > 98;
}

// The world range of an axis: its scale range, or the axis scale around it when the range is empty or
// reversed.
std::pair<double, double> worldRange(double from, double to) {
  // A finite, increasing range wider than 1e-30 is used as given, e.g. 2..8; an empty, reversed or
  // non-finite one is replaced by the range ComputeAxisScale gives for the same ends.
  if (std::isfinite(from) && std::isfinite(to) && from < to && to - from > 1e-30) return {from, to};
  const AxisScale s = ComputeAxisScale(from, to);
  // Far from zero, a step may vanish against the start: then 0..1.
  if (!(s.end > s.start) || !std::isfinite(s.end - s.start)) return {0, 1};
  return {s.start, s.end};
}

// Text axes get one tick per text at 1, 2, ... (1.5, 2.5, ... when shifted right). Numeric axes
// use the given label range and distance unless the distance is not positive, the range is empty,
// reversed or NaN, or it would need more than kMaxTicks intervals; then the automatic scale of the
// world range supplies start, end and distance.
Ticks ticksFor(const PicAxis& a, double from, double to) {
  Ticks t;
  t.decimals = std::clamp(a.decimals, 0, 9);
  if (a.type == kPicAxisText) {
    t.from = a.shiftRight ? 1.5 : 1;
    t.step = 1;
    t.count = std::clamp(a.textCount, 0, kPicScaleTexts);
    return t;
  }
  double lf = a.labelFrom;
  double lt = a.labelTo;
  double d = a.labelDistance;
  if (!(d > 0) || !(lf < lt) || (lt - lf) / d > kMaxTicks) {
    const AxisScale s = ComputeAxisScale(from, to);
    lf = s.start;
    lt = s.end;
    d = (s.end - s.start) / s.intervals;
    // Decimals come from the automatic scale only when neither a label distance nor decimals were
    // set.
    if (a.labelDistance <= 0 && a.decimals == 0) t.decimals = s.decimals;
  }
  t.from = lf;
  t.step = d;
  const double ticks = (lt - lf) / d;
  // A step that vanishes against the values leaves the axis without ticks.
  if (!(d > 0) || !std::isfinite(ticks) || ticks > kMaxTicks || !(lf + d > lf)) return t;
  // The 1e-6 keeps a last tick that division rounding puts just below a whole count: 0..0.3 by 0.1
  // gives 2.9999999999999996, which floors to 3 and yields four ticks 0, 0.1, 0.2, 0.3.
  t.count = std::clamp(static_cast<int>(std::floor(ticks + 1e-6)) + 1, 0, kMaxTicks + 1);
  return t;
}

// Text labels are cut to kPicScaleTextLength; i must be below the tick count, which for text axes
// is at most kPicScaleTexts.
std::string tickLabel(const PicAxis& a, const Ticks& t, int i) {
  if (a.type == kPicAxisText) return a.texts[static_cast<std::size_t>(i)].substr(0, kPicScaleTextLength);
  double v = t.from + i * t.step;
  // Accumulated rounding can leave a tick meant to be zero at a tiny value such as 5.5e-17;
  // anything below a billionth of the step is formatted as exactly zero.
  if (std::fabs(v) < t.step * 1e-9) v = 0;
  return FormatDecimals(t.decimals, v);
}

// One rendering of one picture: run fills the layout fields in order (world ranges, tick sets,
// plot rectangle), and the drawing methods then map world values to device pixels through px and
// py, with y growing upwards.
class Renderer {
 public:
  Renderer(const TPic& pic, TPlot& plot) : m_pic(pic), m_l(pic.layout), m_plot(plot), m_f(plot.factor()) {}

  RenderResult run();

 private:
  int part(int p) const { return m_pic.settings.partColour[static_cast<std::size_t>(p)]; }
  int px(double x) const;
  int py(double y) const;
  void layoutArea();
  void axes();
  void xAxis();
  void yAxis();
  void titles();
  void legend();
  void footers();
  void data();
  // The points of a series: false where missing; stops at the end mark, the count or the block.
  struct SeriesPoint {
    double x = 0;
    double y = 0;
    bool present = false;
  };
  std::vector<SeriesPoint> points(const PicSeries& s) const;
  void clippedLine(double x1, double y1, double x2, double y2, const DashStyle& dash);
  void seriesLine(const std::vector<SeriesPoint>& p, int number);
  void seriesSymbols(const std::vector<SeriesPoint>& p, int number);
  void bar(double xCentre, double halfWidth, double y0, double y1, int number);
  void rangeBar(double x, double low, double high);
  int legendSampleWidth() const { return 24 * m_f; }
  bool filledKind() const {
    return m_l.kind == kKindColumnRange || m_l.kind == kKindBars || m_l.kind == kKindStackedBars ||
           m_l.kind == kKindArea;
  }
  int groupCount() const;

  const TPic& m_pic;
  const PicLayout& m_l;
  TPlot& m_plot;
  // m_f multiplies the fixed distances (gaps, tick lengths, offsets, range caps), and layoutArea
  // rounds in units of the size divided by it.
  int m_f;
  int m_w = 0;
  int m_h = 0;
  // m_r is the plot rectangle in device pixels; m_x0..m_x1 and m_y0..m_y1 are the world values at
  // its left/right and bottom/top edges.
  ClipRect m_r;
  double m_x0 = 0, m_x1 = 1, m_y0 = 0, m_y1 = 1;
  Ticks m_xt, m_yt;
  // The area percentages as laid out, with a negative left value marking an automatic layout;
  // returned in the result.
  std::array<int, 4> m_area{};
  int m_footerTop = 0;  // the highest point of the footers
};

// Linear map of world x onto m_r: with world 0..10 and edges 100..500, x = 2.5 gives 100 + 0.25 *
// 400 = 200. NaN lands on the left edge, and the clamp to four times the largest side keeps lround
// within int while off-area points stay outside.
int Renderer::px(double x) const {
  double v = m_r.left + (x - m_x0) / (m_x1 - m_x0) * (m_r.right - m_r.left);
  if (!(v == v)) v = m_r.left;
  return static_cast<int>(std::lround(std::clamp(v, -4.0 * TPlot::kMaxSide, 4.0 * TPlot::kMaxSide)));
}

// Same mapping for y onto bottom..top; NaN lands on the bottom edge.
int Renderer::py(double y) const {
  double v = m_r.bottom + (y - m_y0) / (m_y1 - m_y0) * (m_r.top - m_r.bottom);
  if (!(v == v)) v = m_r.bottom;
  return static_cast<int>(std::lround(std::clamp(v, -4.0 * TPlot::kMaxSide, 4.0 * TPlot::kMaxSide)));
}

// Tick sets must exist before layoutArea measures their labels, and footers must run before
// legend, whose below-plot position sits on m_footerTop. The data is drawn with the clip set to
// the plot rectangle, and the legend only after it is restored, so it may lie outside. A
// zero-sized plot returns drawn = false untouched.
RenderResult Renderer::run() {
  RenderResult result;
  m_w = m_plot.width();
  m_h = m_plot.height();
  if (m_w <= 0 || m_h <= 0) return result;
  std::tie(m_x0, m_x1) = worldRange(m_l.world[0], m_l.world[1]);
  std::tie(m_y0, m_y1) = worldRange(m_l.world[2], m_l.world[3]);
  m_xt = ticksFor(m_l.x, m_x0, m_x1);
  m_yt = ticksFor(m_l.y, m_y0, m_y1);
  layoutArea();
  m_plot.saveClip();
  if (m_pic.settings.plotFrame != 0)
    m_plot.filledRect(m_r.left, m_r.bottom, m_r.right, m_r.top, part(kPartAxes), part(kPartPlotBackground),
                      FillPattern::Solid);
  axes();
  titles();
  footers();
  m_plot.setClip(m_r);
  data();
  m_plot.restoreClip();
  legend();
  m_plot.restoreClip();
  result.drawn = true;
  result.area = m_area;
  result.plotRect = m_r;
  return result;
}

// Longest series length over the used series, capped at kPicValues; data walks value positions up
// to this.
int Renderer::groupCount() const {
  int n = 0;
  for (int s = 0; s < std::clamp(m_l.seriesCount, 0, kPicSeries); ++s)
    n = std::max(n, m_l.series[static_cast<std::size_t>(s)].count);
  return std::min(n, kPicValues);
}

// A negative first area entry asks for an automatic layout: margins are measured in device pixels
// at the current fonts and turned into percentages. The result, automatic or given, is checked,
// stored in m_area and converted into m_r.
void Renderer::layoutArea() {
  std::array<int, 4> a = m_l.area;
  if (a[0] < 0) {
    // Measure what lies around the plot area at the current fonts.
    const int gap = 4 * m_f;
    int top = gap;
    m_plot.setTextKind(kTextTitle);
    for (const std::string& t : m_l.titles)
      if (!t.empty()) top += m_plot.textHeight(t) + gap;
    int bottom = gap;
    m_plot.setTextKind(kTextFooters);
    // Footer lines are stacked, so the side with more lines counts.
    const int footerLines = static_cast<int>(std::max(lines(m_l.leftFooter, kPicFooterLines).size(),
                                                      lines(m_l.rightFooter, kPicFooterLines).size()));
    bottom += footerLines * m_plot.textHeight("X");
    m_plot.setTextKind(kTextAxisLabels);
    const int labelHeight = m_plot.textHeight("0");
    int left = gap;
    int right = gap;
    if (!noAxis(m_l.x)) {
      bottom += m_l.x.offset * m_f + 4 * m_f + labelHeight + gap;
      if (!m_l.x.title.empty()) bottom += labelHeight + gap;
      int last = 0;
      // The last x label is centred on its tick at the right edge, so half its width must fit in
      // the right margin.
      if (m_xt.count > 0) last = m_plot.textWidth(tickLabel(m_l.x, m_xt, m_xt.count - 1));
      right += last / 2;
    }
    if (!noAxis(m_l.y)) {
      int widest = 0;
      for (int i = 0; i < m_yt.count; ++i)
        widest = std::max(widest, m_plot.textWidth(tickLabel(m_l.y, m_yt, i)));
      left += m_l.y.offset * m_f + 4 * m_f + widest + gap;
      if (!m_l.y.title.empty()) left += labelHeight + gap;
      // The top margin holds at least one label height, for the label on the topmost y tick.
      top = std::max(top, labelHeight);
    }
    if (m_l.legendShown && m_l.legendCount > 0) {
      m_plot.setTextKind(kTextLegend);
      const int lh = m_plot.textHeight("X");
      int widest = 0;
      for (int i = 0; i < m_l.legendCount; ++i)
        widest = std::max(widest, m_plot.textWidth(m_l.legend[static_cast<std::size_t>(i)]));
      if (m_l.legendPosition == 0) bottom += lh + 3 * gap;
      if (m_l.legendPosition == 1) right += widest + legendSampleWidth() + 4 * gap;
    }
    // Percent rounded up and held to 1..45, so no single margin takes more than 45% of the
    // picture.
    const auto pct = [](int part, int whole) {
      return std::clamp(static_cast<int>(std::ceil(part * 100.0 / whole)), 1, 45);
    };
    // Example: a 60-pixel left margin on a 600-pixel-wide plot gives 10, stored as -10 to keep the
    // automatic mark; a 30-pixel right margin gives 100 - 5 = 95.
    a = {-pct(left, m_w), pct(bottom, m_h), 100 - pct(right, m_w), 100 - pct(top, m_h)};
  }
  std::array<int, 4> p{std::abs(a[0]), a[1], a[2], a[3]};
  // Left and bottom must be at least 1, right and top at most 100, and each span at least 4
  // percent; otherwise 15..85 is used on both axes, keeping the automatic sign.
  if (p[0] < 1 || p[1] < 1 || p[2] < p[0] + 4 || p[3] < p[1] + 4 || p[2] > 100 || p[3] > 100) {
    p = {15, 15, 85, 85};
    a = {a[0] < 0 ? -15 : 15, 15, 85, 85};
  }
  m_area = a;
  // Rounded in picture units, then scaled, so that every factor gives the same layout.
  const int w = m_w / m_f;
  const int h = m_h / m_f;
  // Example: m_w 1200 at factor 2 gives w = 600; left 10% is lround(60) = 60, scaled to 120.
  m_r.left = m_f * static_cast<int>(std::lround(w * p[0] / 100.0));
  m_r.bottom = m_f * static_cast<int>(std::lround(h * p[1] / 100.0));
  // Right and top are held to the last pixel column and row.
  m_r.right = std::min(m_w - 1, m_f * static_cast<int>(std::lround(w * p[2] / 100.0)));
  m_r.top = std::min(m_h - 1, m_f * static_cast<int>(std::lround(h * p[3] / 100.0)));
}

void Renderer::axes() {
  m_plot.setTextKind(kTextAxisLabels);
  m_plot.setFontColour(part(kPartAxisLabels));
  if (!noAxis(m_l.x)) xAxis();
  if (!noAxis(m_l.y)) yAxis();
}

// The axis line sits a.offset scaled pixels below the plot rectangle; each tick inside the world
// range, with a tolerance of a billionth of the span, gets a tick mark, an optional dashed grid
// line and a label below it.
void Renderer::xAxis() {
  const PicAxis& a = m_l.x;
  const int y = m_r.bottom - a.offset * m_f;
  const int tick = 4 * m_f;
  const int lh = m_plot.textHeight("0");
  m_plot.setPenColour(part(kPartAxes));
  m_plot.hLine(m_r.left, m_r.right, y);
  // The grid setting is clamped to 1..3 and shifted by one, so grids use line styles 2 to 4.
  const DashStyle grid =
      m_plot.lineStyle(std::clamp(static_cast<int>(m_pic.settings.gridVertical), 1, 3) + 1);
  const bool gridLines = a.grid || m_pic.settings.gridVertical != 0;
  for (int i = 0; i < m_xt.count; ++i) {
    const double v = m_xt.from + i * m_xt.step;
    if (v < m_x0 - 1e-9 * (m_x1 - m_x0) || v > m_x1 + 1e-9 * (m_x1 - m_x0)) continue;
    const int x = px(v);
    m_plot.vLine(x, y - tick, y);
    // Grid lines are drawn only strictly between the rectangle's edges, leaving the frame lines
    // alone, and the pen returns to the axis colour for the next tick mark.
    if (gridLines && x > m_r.left && x < m_r.right) {
      m_plot.setPenColour(part(kPartBarGrid));
      m_plot.dashedLine(x, m_r.bottom + 1, x, m_r.top - 1, grid);
      m_plot.setPenColour(part(kPartAxes));
    }
    // Text labels go at the centre of their category, px(i + 1), even when ticks are shifted to
    // 1.5, 2.5, ... between categories.
    const int labelX = a.type == kPicAxisText ? px(i + 1.0) : x;
    if (a.labelOrientation == 1)
      m_plot.textRotated(labelX - lh / 2, y - tick - m_plot.textWidth(tickLabel(a, m_xt, i)) / 2 - 2 * m_f,
                         tickLabel(a, m_xt, i));
    else
      m_plot.text(labelX, y - tick - m_f, tickLabel(a, m_xt, i), TextAlign::Centre);
  }
  if (!a.title.empty()) {
    // The title sits one label height below the tick labels; position 1 right-aligns it at the
    // plot's right edge, anything else centres it.
    const int ty = y - tick - m_f - lh - 2 * m_f;
    if (a.titlePosition == 1)
      m_plot.text(m_r.right, ty, a.title, TextAlign::Right);
    else
      m_plot.text((m_r.left + m_r.right) / 2, ty, a.title, TextAlign::Centre);
  }
}

// Mirror of xAxis on the left side: labels are right-aligned left of the ticks and vertically
// centred on them.
void Renderer::yAxis() {
  const PicAxis& a = m_l.y;
  const int x = m_r.left - a.offset * m_f;
  const int tick = 4 * m_f;
  const int lh = m_plot.textHeight("0");
  m_plot.setPenColour(part(kPartAxes));
  m_plot.vLine(x, m_r.bottom, m_r.top);
  const DashStyle grid =
      m_plot.lineStyle(std::clamp(static_cast<int>(m_pic.settings.gridHorizontal), 1, 3) + 1);
  const bool gridLines = a.grid || m_pic.settings.gridHorizontal != 0;
  // Widest label actually drawn, so the rotated title clears all labels.
  int widest = 0;
  for (int i = 0; i < m_yt.count; ++i) {
    const double v = m_yt.from + i * m_yt.step;
    if (v < m_y0 - 1e-9 * (m_y1 - m_y0) || v > m_y1 + 1e-9 * (m_y1 - m_y0)) continue;
    const int y = py(v);
    m_plot.hLine(x - tick, x, y);
    if (gridLines && y > m_r.bottom && y < m_r.top) {
      m_plot.setPenColour(part(kPartBarGrid));
      m_plot.dashedLine(m_r.left + 1, y, m_r.right - 1, y, grid);
      m_plot.setPenColour(part(kPartAxes));
    }
    const std::string label = tickLabel(a, m_yt, i);
    widest = std::max(widest, m_plot.textWidth(label));
    m_plot.text(x - tick - 2 * m_f, y + lh / 2, label, TextAlign::Right);
  }
  if (!a.title.empty()) {
    // Position 1 places the rotated title by the top edge; otherwise it is centred on the
    // rectangle's height.
    const int tx = x - tick - 2 * m_f - widest - 2 * m_f - lh;
    const int ty =
        a.titlePosition == 1 ? m_r.top - m_plot.textWidth(a.title) / 2 : (m_r.bottom + m_r.top) / 2;
    m_plot.textRotated(tx, ty, a.title);
  }
}

// Non-empty titles are stacked downwards from 4 scaled pixels below the top edge, each advancing
// by its height plus the same gap, as layoutArea measured them.
void Renderer::titles() {
  m_plot.setTextKind(kTextTitle);
  m_plot.setFontColour(part(kPartTitle));
  int y = m_h - 1 - 4 * m_f;
  for (const std::string& t : m_l.titles) {
    if (t.empty()) continue;
    m_plot.text(m_w / 2, y, t, TextAlign::Centre);
    y -= m_plot.textHeight(t) + 4 * m_f;
  }
}

// Footer lines fill upward from 4 scaled pixels above the bottom, the first line highest. Example:
// factor 1, line height 12, two lines give y = 4 + 24 - 1 = 27 for line one and 15 for line two;
// m_footerTop keeps that highest y.
void Renderer::footers() {
  m_plot.setTextKind(kTextFooters);
  m_plot.setFontColour(part(kPartFooters));
  const int lh = m_plot.textHeight("X");
  const std::vector<std::string> left = lines(m_l.leftFooter, kPicFooterLines);
  const std::vector<std::string> right = lines(m_l.rightFooter, kPicFooterLines);
  const int count = static_cast<int>(std::max(left.size(), right.size()));
  int y = 4 * m_f + count * lh - 1;
  m_footerTop = y;
  for (int i = 0; i < count; ++i) {
    if (i < static_cast<int>(left.size()))
      m_plot.text(4 * m_f, y, left[static_cast<std::size_t>(i)], TextAlign::Left);
    if (i < static_cast<int>(right.size()))
      m_plot.text(m_w - 1 - 4 * m_f, y, right[static_cast<std::size_t>(i)], TextAlign::Right);
    y -= lh;
  }
}

// Position 8 or an empty legend draws nothing. Entries are measured first to size the box: across
// for a single row (position 0), widest for a column.
void Renderer::legend() {
  if (!m_l.legendShown || m_l.legendCount <= 0 || m_l.legendPosition == 8) return;
  m_plot.setTextKind(kTextLegend);
  m_plot.setFontColour(part(kPartLegend));
  const int n = std::clamp(m_l.legendCount, 0, kPicLegendEntries);
  const int gap = 4 * m_f;
  const int lh = m_plot.textHeight("X");
  const int sample = legendSampleWidth();
  std::vector<int> widths;
  int widest = 0;
  int across = 0;
  for (int i = 0; i < n; ++i) {
    widths.push_back(m_plot.textWidth(m_l.legend[static_cast<std::size_t>(i)]));
    widest = std::max(widest, widths.back());
    across += sample + gap + widths.back() + 2 * gap;
  }
  const bool horizontal = m_l.legendPosition == 0;
  const int boxW = horizontal ? across + gap : sample + 3 * gap + widest;
  const int boxH = horizontal ? lh + 2 * gap : n * (lh + gap) + gap;
  int left = 0, top = 0;
  switch (m_l.legendPosition) {
    case 0:  // outside, below, across
      left = (m_w - boxW) / 2;
      // top is the upper edge and y grows upwards, so placements measured from below add boxH;
      // here the box ends one gap above the footers.
      top = m_footerTop + gap + boxH;
      break;
    case 1:  // outside, right
      left = m_r.right + 2 * gap;
      top = m_r.top;
      break;
    case 2:
      left = m_r.right - gap - boxW;
      top = m_r.top - gap;
      break;
    case 3:
      left = m_r.right - gap - boxW;
      top = m_r.bottom + gap + boxH;
      break;
    case 4:
      left = m_r.left + gap;
      top = m_r.bottom + gap + boxH;
      break;
    case 5:
      left = m_r.left + gap;
      top = m_r.top - gap;
      break;
    case 6:
      left = (m_r.left + m_r.right - boxW) / 2;
      top = m_r.top - gap;
      break;
    default:
      left = (m_r.left + m_r.right - boxW) / 2;
      top = m_r.bottom + gap + boxH;
      break;
  }
  // Frame 2 adds a shadow offset half a gap right and down, drawn first so the box covers it;
  // frame 0 draws neither box nor shadow.
  const int frame = m_pic.settings.legendFrame;
  if (frame == 2)
    m_plot.filledRect(left + gap / 2, top - boxH - gap / 2, left + boxW + gap / 2, top - gap / 2,
                      part(kPartShadow), part(kPartShadow), FillPattern::Solid);
  if (frame != 0)
    m_plot.filledRect(left, top - boxH, left + boxW, top, part(kPartLegendFrame), part(kPartLegendBackground),
                      FillPattern::Solid);
  int x = left + gap;
  int y = top - gap;
  for (int i = 0; i < n; ++i) {
    // The box plot's second entry is its connected series, the sixth.
    const int entry = m_l.kind == kKindBoxWhisker && i == 1 ? 5 : i;
    const int number =
        entry < m_l.seriesCount ? m_l.series[static_cast<std::size_t>(entry)].number : entry % kPicSeries + 1;
    const int mid = y - lh / 2;
    // The box plot's first entry stands for its boxes.
    if (filledKind() || (m_l.kind == kKindBoxWhisker && i == 0)) {
      m_plot.filledRect(x, mid - lh / 3, x + sample, mid + lh / 3, part(kPartBarEdge),
                        m_plot.seriesColour(number), m_plot.fill(number));
    } else {
      m_plot.setPenColour(m_plot.seriesColour(number));
      // Scatter entries show only the symbol, as its data does; other line kinds show the line
      // style under the symbol.
      if (m_l.kind != kKindScatter) m_plot.dashedLine(x, mid, x + sample, mid, m_plot.lineStyle(number));
      m_plot.symbol(x + sample / 2, mid, m_plot.symbolOf(number));
    }
    m_plot.text(x + sample + gap, y, m_l.legend[static_cast<std::size_t>(i)], TextAlign::Left);
    if (horizontal)
      x += sample + gap + widths[static_cast<std::size_t>(i)] + 2 * gap;
    else
      y -= lh + gap;
  }
}

// Indices yStart + i * yStep and xStart + i * xStep are computed in long so large steps cannot
// overflow int; a zero xStep uses the 1-based position as x. Example: yStart 10, yStep 2 reads
// values 10, 12, 14.
std::vector<Renderer::SeriesPoint> Renderer::points(const PicSeries& s) const {
  std::vector<SeriesPoint> result;
  const int count = std::clamp(s.count, 0, kPicValues);
  for (int i = 0; i < count; ++i) {
    const long yi = static_cast<long>(s.yStart) + static_cast<long>(i) * s.yStep;
    const long xi = static_cast<long>(s.xStart) + static_cast<long>(i) * s.xStep;
    if (yi >= kPicValues || (s.xStep != 0 && xi >= kPicValues)) break;
    const double yRaw = m_pic.value(static_cast<int>(yi));
    const double xRaw = s.xStep == 0 ? i + 1.0 : m_pic.value(static_cast<int>(xi));
    if (yRaw >= kPicEndMark || xRaw >= kPicEndMark) break;
    SeriesPoint p;
    // Values at or below kPicMissing mark the point missing; it stays in the list so lines break
    // there. Present y is scaled by the series' factor and offset.
    p.present = yRaw > kPicMissing && xRaw > kPicMissing;
    p.x = xRaw;
    p.y = p.present ? s.factor * yRaw + s.offset : 0;
    result.push_back(p);
  }
  return result;
}

// The part of the line inside the plot area (Liang-Barsky), drawn solid or dashed.
void Renderer::clippedLine(double x1, double y1, double x2, double y2, const DashStyle& dash) {
  // Clipping is against the plot's current clip, m_r while data runs. A segment parallel to an
  // edge (p = 0) is dropped if it lies outside it (q < 0); otherwise entering edges raise t0,
  // leaving edges lower t1, and t0 > t1 means it misses. Example: (-10, 50) to (110, 50) in 0..100
  // gives t0 = 10/120, t1 = 110/120, so x runs 0..100.
  const ClipRect& c = m_plot.clip();
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - c.left, c.right - x1, y1 - c.bottom, c.top - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return;
  }
  // Rounded ends are clamped back into the clip so rounding never puts a pixel outside it.
  const auto clampIn = [](double v, int lo, int hi) {
    return std::clamp(static_cast<int>(std::lround(v)), lo, hi);
  };
  const int ax = clampIn(x1 + t0 * dx, c.left, c.right), ay = clampIn(y1 + t0 * dy, c.bottom, c.top);
  const int bx = clampIn(x1 + t1 * dx, c.left, c.right), by = clampIn(y1 + t1 * dy, c.bottom, c.top);
  if (dash.gap == 0)
    m_plot.line(ax, ay, bx, by);
  else
    m_plot.dashedLine(ax, ay, bx, by, dash);
}

void Renderer::seriesLine(const std::vector<SeriesPoint>& p, int number) {
  m_plot.setPenColour(m_plot.seriesColour(number));
  const DashStyle dash = m_plot.lineStyle(number);
  for (std::size_t i = 1; i < p.size(); ++i) {
    // A missing point ends the line; drawing resumes at the next pair of present points.
    if (!p[i - 1].present || !p[i].present) continue;
    clippedLine(px(p[i - 1].x), py(p[i - 1].y), px(p[i].x), py(p[i].y), dash);
  }
}

void Renderer::seriesSymbols(const std::vector<SeriesPoint>& p, int number) {
  m_plot.setPenColour(m_plot.seriesColour(number));
  const int symbol = m_plot.symbolOf(number);
  for (const SeriesPoint& q : p)
    if (q.present) m_plot.symbol(px(q.x), py(q.y), symbol);
}

// The bar spans xCentre ± halfWidth in world x and y0..y1 in either order, so bars below the
// baseline work; it is clamped to the plot's clip and skipped when nothing is left.
void Renderer::bar(double xCentre, double halfWidth, double y0, double y1, int number) {
  const ClipRect& c = m_plot.clip();
  const int left = std::max(c.left, px(xCentre - halfWidth));
  const int right = std::min(c.right, px(xCentre + halfWidth));
  const int bottom = std::clamp(py(std::min(y0, y1)), c.bottom, c.top);
  const int top = std::clamp(py(std::max(y0, y1)), c.bottom, c.top);
  if (left > right || bottom > top) return;
  m_plot.filledRect(left, bottom, right, top, part(kPartBarEdge), m_plot.seriesColour(number),
                    m_plot.fill(number));
}

// A vertical line from low to high with horizontal caps 3 scaled pixels to each side of both ends.
void Renderer::rangeBar(double x, double low, double high) {
  const int cx = px(x);
  const int cap = 3 * m_f;
  const DashStyle solid{};
  clippedLine(cx, py(low), cx, py(high), solid);
  clippedLine(cx - cap, py(low), cx + cap, py(low), solid);
  clippedLine(cx - cap, py(high), cx + cap, py(high), solid);
}

// Points of all series are read once; at returns a point only when the series and index exist and
// the point is present, so a missing value skips that group for that series.
void Renderer::data() {
  const int seriesCount = std::clamp(m_l.seriesCount, 0, kPicSeries);
  std::vector<std::vector<SeriesPoint>> all;
  for (int s = 0; s < seriesCount; ++s) all.push_back(points(m_l.series[static_cast<std::size_t>(s)]));
  const auto number = [this](int s) { return m_l.series[static_cast<std::size_t>(s)].number; };
  const auto at = [&all](int s, std::size_t i) -> const SeriesPoint* {
    if (s >= static_cast<int>(all.size()) || i >= all[static_cast<std::size_t>(s)].size()) return nullptr;
    const SeriesPoint& p = all[static_cast<std::size_t>(s)][i];
    return p.present ? &p : nullptr;
  };
  // Bars start at zero, or at the nearer world edge when zero is outside: with y from 5 to 20 they
  // rise from 5.
  const double baseline = std::clamp(0.0, m_y0, m_y1);
  const double barShare = m_pic.settings.barWidthPercent / 100.0;
  const std::size_t groups = static_cast<std::size_t>(groupCount());
  switch (m_l.kind) {
    case kKindLines:
    case kKindScatter:
      for (int s = 0; s < seriesCount; ++s) {
        // Mode 1 draws symbols only, mode 2 lines only, any other both; scatter always uses
        // symbols only.
        const int mode = m_l.kind == kKindScatter ? 1 : m_l.series[static_cast<std::size_t>(s)].mode;
        if (mode != 1) seriesLine(all[static_cast<std::size_t>(s)], number(s));
        if (mode != 2) seriesSymbols(all[static_cast<std::size_t>(s)], number(s));
      }
      break;
    case kKindPointRange:
    case kKindColumnRange:
      // Series 1 central values, 2 the lower and 3 the upper ends of the ranges.
      for (std::size_t i = 0; i < groups; ++i) {
        const SeriesPoint* c = at(0, i);
        if (c == nullptr) continue;
        if (m_l.kind == kKindColumnRange) bar(c->x, barShare / 2, baseline, c->y, number(0));
        m_plot.setPenColour(part(kPartAxes));
        const SeriesPoint* lo = at(1, i);
        const SeriesPoint* hi = at(2, i);
        // A missing end falls back to the central value, so a range with one end runs from the
        // centre.
        if (lo != nullptr || hi != nullptr) rangeBar(c->x, lo ? lo->y : c->y, hi ? hi->y : c->y);
      }
      // Point ranges always mark the central values with symbols and join them when special[0] is
      // set; column ranges only join them.
      if (seriesCount > 0 && m_l.kind == kKindPointRange) {
        if (m_l.special[0] != 0) seriesLine(all[0], number(0));
        seriesSymbols(all[0], number(0));
      } else if (seriesCount > 0 && m_l.special[0] != 0) {
        seriesLine(all[0], number(0));
      }
      break;
    case kKindBoxWhisker: {
      // Series 1..5: lower whisker, lower box edge, median, upper box edge, upper whisker; series 6 the
      // values connected when asked.
      const double half = m_pic.settings.boxWidth == 0 ? 0.15 : 0.3;
      for (std::size_t i = 0; i < groups; ++i) {
        const SeriesPoint* q1 = at(1, i);
        const SeriesPoint* q3 = at(3, i);
        const SeriesPoint* med = at(2, i);
        // A group needs both box edges; median and whiskers are drawn only where present, whisker
        // caps half the box width.
        if (q1 == nullptr || q3 == nullptr) continue;
        bar(q1->x, half, q1->y, q3->y, number(1));
        m_plot.setPenColour(part(kPartAxes));
        if (med != nullptr)
          clippedLine(px(med->x - half), py(med->y), px(med->x + half), py(med->y), DashStyle{});
        if (const SeriesPoint* w = at(0, i)) {
          clippedLine(px(w->x), py(w->y), px(w->x), py(q1->y), DashStyle{});
          clippedLine(px(w->x - half / 2), py(w->y), px(w->x + half / 2), py(w->y), DashStyle{});
        }
        if (const SeriesPoint* w = at(4, i)) {
          clippedLine(px(w->x), py(q3->y), px(w->x), py(w->y), DashStyle{});
          clippedLine(px(w->x - half / 2), py(w->y), px(w->x + half / 2), py(w->y), DashStyle{});
        }
      }
      if (seriesCount > 5) {
        seriesLine(all[5], number(5));
        seriesSymbols(all[5], number(5));
      }
      break;
    }
    case kKindBars:
    case kKindStackedBars: {
      // Side-by-side bars share the bar width among the series; stacked bars each take all of it.
      // Example: share 0.8 with two series gives width 0.4, centres at x - 0.2 and x + 0.2.
      const double width = barShare / std::max(1, m_l.kind == kKindBars ? seriesCount : 1);
      for (std::size_t i = 0; i < groups; ++i) {
        double stacked = 0;
        for (int s = 0; s < seriesCount; ++s) {
          const SeriesPoint* p = at(s, i);
          if (p == nullptr) continue;
          if (m_l.kind == kKindBars) {
            const double centre = p->x - barShare / 2 + (s + 0.5) * width;
            bar(centre, width / 2, baseline, p->y, number(s));
          } else {
            // Each bar starts on the running sum of earlier present values in its group, so a
            // negative value steps the stack down.
            bar(p->x, barShare / 2, baseline + stacked, baseline + stacked + p->y, number(s));
            stacked += p->y;
          }
        }
      }
      break;
    }
    case kKindStep:
      for (int s = 0; s < seriesCount; ++s) {
        const std::vector<SeriesPoint>& p = all[static_cast<std::size_t>(s)];
        m_plot.setPenColour(m_plot.seriesColour(number(s)));
        const DashStyle dash = m_plot.lineStyle(number(s));
        for (std::size_t i = 1; i < p.size(); ++i) {
          if (!p[i - 1].present || !p[i].present) continue;
          // Each step runs horizontally at the previous value to the new x, then vertically to the
          // new value.
          clippedLine(px(p[i - 1].x), py(p[i - 1].y), px(p[i].x), py(p[i - 1].y), dash);
          clippedLine(px(p[i].x), py(p[i - 1].y), px(p[i].x), py(p[i].y), dash);
        }
      }
      break;
    case kKindArea:
      // Series are drawn last to first, so earlier series paint over later ones. Each interval
      // between present neighbours is filled as a bar from the baseline to the mean of its two
      // values, then the series' line goes on top.
      for (int s = seriesCount - 1; s >= 0; --s) {
        const std::vector<SeriesPoint>& p = all[static_cast<std::size_t>(s)];
        for (std::size_t i = 1; i < p.size(); ++i) {
          if (!p[i - 1].present || !p[i].present) continue;
          bar((p[i - 1].x + p[i].x) / 2, std::fabs(p[i].x - p[i - 1].x) / 2, baseline,
              (p[i - 1].y + p[i].y) / 2, number(s));
        }
        seriesLine(p, number(s));
      }
      break;
    default:
      // An unknown kind draws nothing beyond its frame and axes.
      break;
  }
}

}  // namespace

// One Renderer per call, so no state carries over between pictures.
RenderResult TPlotB::render(const TPic& pic, TPlot& plot) {
  Renderer renderer(pic, plot);
  return renderer.run();
}

}  // namespace veltrix

// TPlot: the drawing layer under every graph. It draws on a Canvas in picture device units (picture
// units times the scale factor) with y running upwards from the bottom of the picture, and supplies
// the colour, fill and line-style lookups of the graph settings, clipping to a rectangle, the ten
// marker symbols, dashed lines, horizontal and rotated text, filled rectangles and the axis scale.
// One TPlot serves one rendering: begin (screen, bitmap or printer), draw, done.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/base/canvas.h"
#include "core/output/graph_settings.h"

namespace veltrix {

// A well-rounded axis for the values minimum..maximum.
struct AxisScale {
  double start = 0;
  double end = 1;
  int intervals = 1;
  int decimals = 0;
};
AxisScale ComputeAxisScale(double minimum, double maximum);

// Where a picture goes on a printed page: the scale factor and the target area.
struct PrinterMapping {
  int factor = 1;
  int left = 0;  // the area's top-left corner on the page
  int top = 0;
  int width = 0;  // the usable area: 90% of the page's width and height
  int height = 0;
};
// Page of width x height device units; margins width / 20 and height / 20 (height / 15 in landscape);
// factor = the larger of usable width / picture width and usable height / picture height (whole
// numbers), clamped to 1..10.
PrinterMapping PrinterScale(int pictureWidth, int pictureHeight, int pageWidth, int pageHeight,
                            bool landscape);

// Clip rectangle in picture device units, y upwards; all four borders belong to it.
struct ClipRect {
  int left = 0;
  int bottom = 0;
  int right = 0;
  int top = 0;
};

// Dash lengths in picture units: first dash, gap, second dash; all zero draws solid.
struct DashStyle {
  int first = 0;
  int gap = 0;
  int second = 0;
};

enum class PlotDevice { Screen, Bitmap, Printer };
enum class TextAlign { Left, Centre, Right };

class TPlot {
 public:
  static constexpr int kMaxFactor = 10;
  static constexpr int kMaxText = 100;
  // Largest picture side in device units; coordinates are held within a margin around it.
  static constexpr int kMaxSide = 64000;

  explicit TPlot(Canvas& canvas) : m_canvas(canvas) {}

  void beginScreen(int width, int height, const GraphSettings& settings, bool monochrome,
                   int pixelsPerInch = 96);
  // factor 1..10 (clamped).
  void beginBitmap(int width, int height, const GraphSettings& settings, int factor, bool monochrome,
                   int pixelsPerInch = 96);
  // The picture times the mapping's factor, stretched onto its area of the printer's canvas; fewer
  // than 3 colours on the printer make it monochrome.
  void beginPrinter(int width, int height, const GraphSettings& settings, const PrinterMapping& mapping,
                    bool monochrome, int printerColours, int pixelsPerInch);

  PlotDevice device() const { return m_device; }
  int factor() const { return m_factor; }
  int normalPen() const { return m_factor; }
  int finePen() const { return m_factor > 1 ? m_factor - 1 : 1; }
  // Picture size in device units.
  int width() const { return m_width; }
  int height() const { return m_height; }
  bool monochrome() const { return m_mono; }
  const GraphSettings& settings() const { return m_settings; }
  Canvas& canvas() { return m_canvas; }

  // ---- lookups
  Color colour(int index) const;
  // Element pattern index 1..6 (monochrome: the table's second half); anything else fills solid.
  FillPattern fill(int index) const;
  DashStyle lineStyle(int index) const;
  int symbolOf(int series) const;  // series 1..6
  int seriesColour(int series) const;

  // ---- state
  void setPenColour(int index);
  void setPenColourValue(Color colour);
  Color penColour() const { return m_pen; }
  void setPenWidth(int width);
  void setFill(int colourIndex, int patternIndex);
  void setTextKind(int kind);  // GraphTextKind 0..3
  void setBaseFont();
  void setFontColour(int index);
  int textSize(int kind) const;

  // ---- clipping
  void saveClip() { m_savedClip = m_clip; }
  void restoreClip() { m_clip = m_savedClip; }
  void setClip(const ClipRect& clip);
  const ClipRect& clip() const { return m_clip; }
  bool inside(int x, int y) const;

  // ---- drawing (picture device units, y upwards)
  void vLine(int x, int y1, int y2);
  void hLine(int x1, int x2, int y);
  void line(int x1, int y1, int x2, int y2);  // both end points inside the clip rectangle, else nothing
  void frame(const ClipRect& r);
  // Filled rectangle with an outline in the pen colour, held to the picture.
  void filledRect(int x1, int y1, int x2, int y2, int penIndex, int fillIndex, FillPattern pattern);
  void dashedLine(int x1, int y1, int x2, int y2, const DashStyle& dash);
  void symbol(int x, int y, int index);
  int textWidth(std::string_view text);
  int textHeight(std::string_view text);
  // Horizontal text; (x, y) is the anchor at the top of the text, aligned as asked.
  void text(int x, int y, std::string_view text, TextAlign align);
  // Text turned by 90 degrees, read upwards, centred on y, its left edge at x.
  void textRotated(int x, int y, std::string_view text);

  // Device coordinates of a picture point.
  Point toDevice(int x, int y) const;

 private:
  void initialise();
  void applyPen();

  Canvas& m_canvas;
  PlotDevice m_device = PlotDevice::Screen;
  GraphSettings m_settings;
  int m_factor = 1;
  int m_width = 0;
  int m_height = 0;
  int m_ppi = 96;
  bool m_mono = false;
  ClipRect m_clip;
  ClipRect m_savedClip;
  Color m_pen = 0;
  int m_penWidth = 1;
  FontSpec m_font;
  // Printer: the picture goes onto the area at (m_left, m_top), stretched by m_sx, m_sy.
  int m_left = 0;
  int m_top = 0;
  double m_sx = 1;
  double m_sy = 1;
};

}  // namespace veltrix

// The plot engine: axis scales, lookups, clipping, dashes, symbols and the printer mapping, each
// checked against values worked out by hand.
#include "core/graphics/plot.h"

#include <gtest/gtest.h>

#include "tests/support/recording_canvas.h"

namespace veltrix {
namespace {

using test::RecordingCanvas;

TEST(AxisScale, RoundsTheRangeOutwardsToWholeSteps) {
  struct Case {
    double min, max;
    double start, end;
    int intervals, decimals;
  };
  // By hand, following the steps: widen by 1% keeping signs, snap to 0 below 22% of the other end,
  // step = 10^e (finer for fewer than 3 steps), start = whole steps below, at most 10 intervals.
  const Case cases[] = {
      // 2.06..97.94, start snaps to 0; e = 1, s = 10; n = 10.
      {3, 97, 0, 100, 10, 0},
      // one value: -0.5..1.5; R = 2, e = 0 -> -1, s = 0.5; k = -1; n = 4; 1 + 1 decimals (crosses 0).
      {0.5, 0.5, -0.5, 1.5, 4, 2},
      // -5.1..5.1; R = 10.2, e = 1 -> 0, s = 2; k = -3, A = -6; n = 6; 0 + 1 decimals.
      {-5, 5, -6, 6, 6, 1},
      // 0.1174..0.3826; R = 0.2652, e = -1 -> -2, s = 0.05; k = 2, A = 0.1; n = 6, end 0.4.
      {0.12, 0.38, 0.1, 0.4, 6, 2},
      // -97.94..-3.94, the end snaps to 0; s = 10; k = -10; n = 10.
      {-97, -3, -100, 0, 10, 0},
      // 0..2525 with s = 1000 -> R/s = 2.525 < 3: s = 500; n = 6; 0 decimals.
      {0, 2500, 0, 3000, 6, 0},
  };
  for (const Case& c : cases) {
    const AxisScale a = ComputeAxisScale(c.min, c.max);
    EXPECT_NEAR(a.start, c.start, 1e-9) << c.min << ".." << c.max;
    EXPECT_NEAR(a.end, c.end, 1e-9) << c.min << ".." << c.max;
    EXPECT_EQ(a.intervals, c.intervals) << c.min << ".." << c.max;
    EXPECT_EQ(a.decimals, c.decimals) << c.min << ".." << c.max;
  }
}

TEST(AxisScale, MoreThanTenIntervalsDoubleTheStep) {
  // 35..133: 34.02..133.98, no snap (34.02 > 0.22 * 133.98); R = 99.96, e = 1, s = 10; k = 3, A = 30;
  // n = int(10.398 - 0.001) + 1 = 11 > 10: n = 6, s = 20, end 150.
  const AxisScale a = ComputeAxisScale(35, 133);
  EXPECT_NEAR(a.start, 30, 1e-9);
  EXPECT_NEAR(a.end, 150, 1e-9);
  EXPECT_EQ(a.intervals, 6);
  // 30..97.6: 29.324..98.276; R = 68.952, s = 10; k = 2, A = 20; n = int(7.8276 - 0.001) + 1 = 8.
  const AxisScale b = ComputeAxisScale(30, 97.6);
  EXPECT_NEAR(b.start, 20, 1e-9);
  EXPECT_EQ(b.intervals, 8);
  // 1000..1120: 998.8..1121.2; R = 122.4, e = 2, s = 100, R/s = 1.224: s = 50; k = 19 (950);
  // n = int(3.424 - 0.001) + 1 = 4, end 1150.
  const AxisScale c = ComputeAxisScale(1000, 1120);
  EXPECT_NEAR(c.start, 950, 1e-9);
  EXPECT_NEAR(c.end, 1150, 1e-9);
  EXPECT_EQ(c.intervals, 4);
  // 0..1: 0 keeps its place (the product with the old minimum is 0, not positive); M = 1.01, e = 0,
  // R/s = 1.01 < 1.1: s = 0.2, e = -1; n = int(5.05 - 0.001) + 1 = 6, end 1.2, 1 decimal.
  const AxisScale d = ComputeAxisScale(0, 1);
  EXPECT_NEAR(d.start, 0, 1e-9);
  EXPECT_NEAR(d.end, 1.2, 1e-9);
  EXPECT_EQ(d.intervals, 6);
  EXPECT_EQ(d.decimals, 1);
}

TEST(PlotLookups, ColoursFillsAndLineStylesFollowTheSettings) {
  RecordingCanvas canvas;
  GraphSettings settings;
  TPlot plot(canvas);
  plot.beginScreen(100, 100, settings, false);
  EXPECT_EQ(plot.colour(5), settings.colours[5]);
  EXPECT_EQ(plot.colour(31), settings.colours[1]);
  EXPECT_EQ(plot.colour(-17), settings.colours[1]);
  EXPECT_EQ(plot.colour(0), 0xFFFFFFu);
  EXPECT_EQ(plot.fill(1), FillPattern::Solid);
  EXPECT_EQ(plot.fill(7), FillPattern::Solid);
  EXPECT_EQ(plot.lineStyle(2).gap, 0);  // the screen table is solid throughout

  plot.beginScreen(100, 100, settings, true);
  for (int index : {-16, 0, 21, 30, 40}) EXPECT_EQ(plot.colour(index), 0xFFFFFFu) << index;
  for (int index : {-15, -1, 1, 3, 20}) EXPECT_EQ(plot.colour(index), 0x000000u) << index;
  // Monochrome takes the second half of the tables: patterns 4,6,1,2,3,5 and styles 1..6.
  EXPECT_EQ(plot.fill(1), FillPattern::ForwardDiagonal);
  EXPECT_EQ(plot.fill(2), FillPattern::BackDiagonal);
  EXPECT_EQ(plot.fill(6), FillPattern::Horizontal);
  const DashStyle five = plot.lineStyle(5);
  EXPECT_EQ(five.first, 7);
  EXPECT_EQ(five.gap, 2);
  EXPECT_EQ(five.second, 4);
}

TEST(PlotLookups, TextKindsAreSizedByPixelsTimesTheFactor) {
  RecordingCanvas canvas;
  GraphSettings settings;
  settings.textSize = {12, 9, 8, 6};
  TPlot plot(canvas);
  plot.beginBitmap(100, 100, settings, 3, false, 96);
  // round(96 * 12 / 72) = 16, times 3; round(96 * 9 / 72) = 12; 8 -> 10.67 -> 11; 6 -> 8.
  EXPECT_EQ(plot.textSize(0), 48);
  EXPECT_EQ(plot.textSize(1), 36);
  EXPECT_EQ(plot.textSize(2), 33);
  EXPECT_EQ(plot.textSize(3), 24);
  plot.setTextKind(0);
  EXPECT_EQ(canvas.font().pixelHeight, 48);
  EXPECT_TRUE(canvas.font().bold);
  EXPECT_EQ(plot.width(), 300);
}

TEST(PlotDrawing, DashedLinesAlternateTheirTwoDashLengths) {
  RecordingCanvas canvas;
  TPlot plot(canvas);
  plot.beginScreen(100, 100, GraphSettings{}, false);
  canvas.clear();
  // (7, 2, 4): dash 4, gap 2, every second dash 7: 0..4, 6..13, 15..19, 21..28, then 30 is the end.
  plot.dashedLine(0, 0, 30, 0, DashStyle{7, 2, 4});
  const auto lines = canvas.callsOf(RecordingCanvas::Kind::Line);
  ASSERT_EQ(lines.size(), 4u);
  const int expected[4][2] = {{0, 4}, {6, 13}, {15, 19}, {21, 28}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].from, (Point{expected[i][0], 99})) << i;
    EXPECT_EQ(lines[i].to, (Point{expected[i][1], 99})) << i;
  }
  // A zero gap draws one solid line; an end outside the clip rectangle draws nothing.
  canvas.clear();
  plot.dashedLine(0, 0, 30, 0, DashStyle{0, 0, 0});
  EXPECT_EQ(canvas.callsOf(RecordingCanvas::Kind::Line).size(), 1u);
  canvas.clear();
  plot.setClip({0, 0, 20, 20});
  plot.dashedLine(0, 0, 30, 0, DashStyle{2, 2, 2});
  EXPECT_TRUE(canvas.callsOf(RecordingCanvas::Kind::Line).empty());
}

TEST(PlotDrawing, SymbolsAndLinesStayInsideTheClipRectangle) {
  RecordingCanvas canvas;
  TPlot plot(canvas);
  plot.beginScreen(100, 100, GraphSettings{}, false);
  plot.setClip({10, 10, 50, 50});
  canvas.clear();
  plot.symbol(13, 30, 4);  // box 10..16: touches the border from inside
  EXPECT_EQ(canvas.callsOf(RecordingCanvas::Kind::DrawRect).size(), 1u);
  canvas.clear();
  plot.symbol(12, 30, 4);  // box 9..15: one unit outside
  plot.symbol(30, 48, 9);  // box 45..51 at the top
  EXPECT_TRUE(canvas.callsOf(RecordingCanvas::Kind::DrawRect).empty());
  EXPECT_TRUE(canvas.callsOf(RecordingCanvas::Kind::Ellipse).empty());
  // Odd symbols are filled in the pen colour, even ones open.
  canvas.clear();
  plot.setPenColour(3);
  plot.symbol(30, 30, 9);
  const auto brushes = canvas.callsOf(RecordingCanvas::Kind::SetBrush);
  ASSERT_FALSE(brushes.empty());
  EXPECT_EQ(brushes.front().pattern, FillPattern::Solid);
  EXPECT_EQ(brushes.front().color, GraphSettings{}.colours[3]);
  // The circle is inscribed in the box 27..33 (device y = 99 - y).
  const auto ellipses = canvas.callsOf(RecordingCanvas::Kind::Ellipse);
  ASSERT_EQ(ellipses.size(), 1u);
  EXPECT_EQ(ellipses[0].rect, (Rect{27, 66, 34, 73}));
  // Lines are cut to the clip rectangle, their end points included.
  canvas.clear();
  plot.vLine(20, 0, 99);
  plot.hLine(0, 99, 60);
  const auto lines = canvas.callsOf(RecordingCanvas::Kind::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].from, (Point{20, 89}));
  EXPECT_EQ(lines[0].to, (Point{20, 49}));
}

TEST(PrinterScale, A4PagesGiveTheFactorAndMargins) {
  // A4 at 600 dpi: 4960 x 7016 dots. Usable 4464 x 6314, margins 248 and 350 (landscape 7016 / 20 and
  // 4960 / 15 = 330).
  PrinterMapping p = PrinterScale(800, 600, 4960, 7016, false);
  EXPECT_EQ(p.width, 4464);
  EXPECT_EQ(p.height, 6314);
  EXPECT_EQ(p.left, 248);
  EXPECT_EQ(p.top, 350);
  EXPECT_EQ(p.factor, 10);  // max(4464 / 800 = 5, 6314 / 600 = 10)
  p = PrinterScale(2000, 1500, 4960, 7016, false);
  EXPECT_EQ(p.factor, 4);  // max(2, 4)
  p = PrinterScale(800, 600, 7016, 4960, true);
  EXPECT_EQ(p.left, 350);
  EXPECT_EQ(p.top, 330);
  EXPECT_EQ(p.factor, 7);  // max(6314 / 800 = 7, 4464 / 600 = 7)
  p = PrinterScale(8000, 8000, 4960, 7016, false);
  EXPECT_EQ(p.factor, 1);

  // The picture times the factor is stretched onto the area; 2 colours draw black on white.
  RecordingCanvas canvas;
  TPlot plot(canvas);
  plot.beginPrinter(800, 600, GraphSettings{}, PrinterScale(800, 600, 4960, 7016, false), false, 2, 600);
  EXPECT_TRUE(plot.monochrome());
  EXPECT_EQ(plot.colour(3), 0x000000u);
  EXPECT_EQ(plot.toDevice(0, 5999), (Point{248, 350}));
  // The last unit lands inside the area: 7999 * 4464 / 8000 = 4463.4, 5999 * 6314 / 6000 = 6312.9.
  EXPECT_EQ(plot.toDevice(7999, 0), (Point{248 + 4463, 350 + 6313}));
}

}  // namespace
}  // namespace veltrix

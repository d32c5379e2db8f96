// The picture model and its renderer: a small picture on the recording canvas against its committed
// command list, the same picture at factor 2, the record's round trip, and damaged records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/graphics/picture.h"
#include "core/graphics/plot_b.h"
#include "tests/support/recording_canvas.h"

namespace veltrix {
namespace {

using test::RecordingCanvas;

// Two series over x = 1..5; the first misses its middle point. Legend inside, right top; a title;
// the plot area laid out automatically.
TPic smallPicture() {
  TPic pic;
  PicLayout& l = pic.layout;
  l.kind = kKindLines;
  l.area = {-1, 0, 0, 0};
  l.world = {0.5, 5.5, 0, 10};
  l.x.type = kPicAxisNumeric;
  l.x.labelFrom = 1;
  l.x.labelTo = 5;
  l.x.labelDistance = 1;
  l.x.title = "Zeit";
  l.y.type = kPicAxisNumeric;
  l.y.labelFrom = 0;
  l.y.labelTo = 10;
  l.y.labelDistance = 5;
  l.y.title = "Wert";
  l.titles = {"Testbild", ""};
  l.legendShown = true;
  l.legendPosition = 2;
  l.legendCount = 2;
  l.legend[0] = "A";
  l.legend[1] = "B";
  l.seriesCount = 2;
  const double a[5] = {2, 4, kPicMissing, 8, 6};
  const double b[5] = {1, 2, 3, 4, 5};
  for (int i = 0; i < 5; ++i) {
    pic.setValue(i, a[i]);
    pic.setValue(10 + i, b[i]);
  }
  pic.setValue(5, kPicEnd);
  l.series[0] = PicSeries{0, 0, 0, 1, 5, 1, 0, 1, 0};
  l.series[1] = PicSeries{0, 0, 10, 1, 5, 2, 0, 1, 0};
  return pic;
}

std::string draw(const TPic& pic, int width, int height, int factor, RenderResult* result = nullptr) {
  RecordingCanvas canvas;
  TPlot plot(canvas);
  plot.beginBitmap(width, height, pic.settings, factor, false, 96);
  const RenderResult r = TPlotB::render(pic, plot);
  if (result != nullptr) *result = r;
  return canvas.dump();
}

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PictureRender, SmallPictureMatchesItsCommittedCommandList) {
  const std::string golden = std::string(VELTRIX_TEST_DATA) + "/graphics/small_picture.txt";
  const std::string drawn = draw(smallPicture(), 200, 150, 1);
  if (std::getenv("VELTRIX_UPDATE_GOLDEN") != nullptr) std::ofstream(golden, std::ios::binary) << drawn;
  EXPECT_EQ(drawn, readFile(golden));
}

TEST(PictureRender, DataSitWhereThePlotRectangleAndWorldPutThem) {
  RecordingCanvas canvas;
  TPlot plot(canvas);
  const TPic pic = smallPicture();
  plot.beginBitmap(200, 150, pic.settings, 1, false, 96);
  const RenderResult r = TPlotB::render(pic, plot);
  ASSERT_TRUE(r.drawn);
  EXPECT_LT(r.area[0], 0);  // the automatic area stays marked automatic
  // Series 1 (blue) is drawn as two pieces, 1-2 and 4-5, the missing third point breaking it.
  const Color blue = pic.settings.colours[pic.settings.seriesColour[0]];
  std::vector<RecordingCanvas::Call> blueLines;
  Color pen = 0;
  for (const auto& c : canvas.calls()) {
    if (c.kind == RecordingCanvas::Kind::SetPen) pen = c.color;
    if (c.kind == RecordingCanvas::Kind::Line && pen == blue) blueLines.push_back(c);
  }
  // The legend's sample line is blue too: 2 data pieces + 1 sample.
  ASSERT_EQ(blueLines.size(), 3u);
  // Point (1, 2): x = left + (1 - 0.5) / 5 * width, y = bottom + 2 / 10 * height, device y = 149 - y.
  const ClipRect& p = r.plotRect;
  const auto dx = [&p](double x) {
    return static_cast<int>(std::lround(p.left + (x - 0.5) / 5 * (p.right - p.left)));
  };
  const auto dy = [&p](double y) {
    return 149 - static_cast<int>(std::lround(p.bottom + y / 10 * (p.top - p.bottom)));
  };
  EXPECT_EQ(blueLines[0].from, (Point{dx(1), dy(2)}));
  EXPECT_EQ(blueLines[0].to, (Point{dx(2), dy(4)}));
  EXPECT_EQ(blueLines[1].from, (Point{dx(4), dy(8)}));
  EXPECT_EQ(blueLines[1].to, (Point{dx(5), dy(6)}));
  // A wider y title widens the left margin.
  TPic wide = smallPicture();
  wide.layout.y.title = "Ein sehr langer Titel";
  TPic none = smallPicture();
  none.layout.y.title.clear();
  RenderResult rw, rn;
  draw(wide, 200, 150, 1, &rw);
  draw(none, 200, 150, 1, &rn);
  EXPECT_GT(std::abs(rw.area[0]), std::abs(rn.area[0]));
}

TEST(PictureRender, FactorTwoDoublesEveryCoordinate) {
  RecordingCanvas one, two;
  const TPic pic = smallPicture();
  TPlot p1(one), p2(two);
  p1.beginBitmap(200, 150, pic.settings, 1, false, 96);
  p2.beginBitmap(200, 150, pic.settings, 2, false, 96);
  TPlotB::render(pic, p1);
  TPlotB::render(pic, p2);
  const auto drawing = [](const RecordingCanvas& c) {
    std::vector<RecordingCanvas::Call> result;
    for (const auto& call : c.calls())
      if (call.kind != RecordingCanvas::Kind::SetPen && call.kind != RecordingCanvas::Kind::SetBrush &&
          call.kind != RecordingCanvas::Kind::SetFont)
        result.push_back(call);
    return result;
  };
  const auto a = drawing(one);
  const auto b = drawing(two);
  ASSERT_EQ(a.size(), b.size());
  // Compared in picture units (y from the bottom: 149 - y at factor 1, 299 - y at factor 2).
  const auto nearX = [](int single, int doubled) { return std::abs(2 * single - doubled) <= 1; };
  const auto nearY = [](int single, int doubled) {
    return std::abs(2 * (149 - single) - (299 - doubled)) <= 1;
  };
  const auto nearPoint = [&](Point u, Point v) { return nearX(u.x, v.x) && nearY(u.y, v.y); };
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].kind, b[i].kind) << i;
    EXPECT_TRUE(nearPoint(a[i].from, b[i].from)) << i << " " << a[i].from.x << "," << a[i].from.y << " "
                                                 << b[i].from.x << "," << b[i].from.y << " " << a[i].text;
    EXPECT_TRUE(nearPoint(a[i].to, b[i].to)) << i;
    // Rectangles are exclusive at the right and bottom: compare their inclusive corners.
    if (a[i].rect.width() > 0) {
      EXPECT_TRUE(nearPoint({a[i].rect.left, a[i].rect.bottom - 1}, {b[i].rect.left, b[i].rect.bottom - 1}))
          << i;
      EXPECT_TRUE(nearPoint({a[i].rect.right - 1, a[i].rect.top}, {b[i].rect.right - 1, b[i].rect.top})) << i;
    }
    EXPECT_EQ(a[i].text, b[i].text);
  }
}

TEST(PictureRecord, EncodeAndDecodeKeepTheDrawing) {
  TPic pic = smallPicture();
  pic.layout.leftFooter = "links 1\nlinks 2";
  pic.layout.rightFooter = "rechts";
  pic.settings.textSize[0] = 12;
  pic.further[17] = 42;
  const std::vector<std::uint8_t> bytes = pic.encode();
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(TPic::kRecordBytes));
  const TPic back = TPic::decode(bytes);
  EXPECT_EQ(back.layout, pic.layout);
  EXPECT_EQ(back.settings, pic.settings);
  EXPECT_EQ(back.values, pic.values);
  EXPECT_EQ(back.further, pic.further);
  EXPECT_EQ(draw(back, 200, 150, 1), draw(pic, 200, 150, 1));
  // Rendering left nothing in the picture that the next rendering reads.
  const std::string first = draw(pic, 200, 150, 1);
  EXPECT_EQ(draw(pic, 200, 150, 1), first);
  // 1E20 as stored reads back below 1E20 and still ends the series.
  EXPECT_LT(back.value(5), 1e20);
  EXPECT_GE(back.value(5), kPicEndMark);
}

TEST(PictureRecord, AnyBytesDecodeWithinLimitsAndDraw) {
  std::vector<std::uint8_t> bytes(TPic::kRecordBytes, 0xFF);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7919 % 251);
  const TPic pic = TPic::decode(bytes);
  EXPECT_LE(pic.layout.seriesCount, kPicSeries);
  EXPECT_LE(pic.layout.x.title.size(), static_cast<std::size_t>(kPicAxisTitleLength));
  for (const PicSeries& s : pic.layout.series) EXPECT_LE(s.count, kPicValues);
  RenderResult r;
  draw(pic, 200, 150, 1, &r);  // draws in bounded time, whatever the kind
  // A short record reads as zeros; a picture of width 0 is not drawn.
  const TPic empty = TPic::decode(std::span<const std::uint8_t>(bytes.data(), 10));
  EXPECT_EQ(empty.layout.seriesCount, 0);
  RenderResult none;
  const std::string nothing = draw(smallPicture(), 0, 150, 1, &none);
  for (const char* call : {"line", "rect", "fill", "text", "polygon", "ellipse"})
    EXPECT_EQ(nothing.find(call), std::string::npos) << call;
  EXPECT_FALSE(none.drawn);
}

}  // namespace
}  // namespace veltrix

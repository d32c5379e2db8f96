// TPic, the picture model: everything needed to draw a graph again at any size and on any device, as
// one fixed-size record of three blocks - the layout block (kind, plot area, axes, titles, legend,
// footers, the kind's special settings, the series table), a copy of the graph settings record with
// its two output bytes, and the data block (10666 six-byte reals of series values and an 8200-byte
// further block). Encode and decode move the whole record; decode holds every number and text to its
// limits, so any bytes give a picture that draws in bounded time.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/output/graph_settings.h"

namespace veltrix {

// The graph kinds, each with its renderer.
enum PictureKind : int {
  kKindLines = 1,        // x-y series as connected lines or points
  kKindPointRange = 2,   // "Punkt / Bereich": central values with a range bar per group
  kKindColumnRange = 3,  // "Säule / Bereich": columns with a range bar per group
  kKindBoxWhisker = 4,   // "Box- und Whisker-Plot"
  kKindBars = 5,         // grouped columns, one per series at each scale text
  kKindStackedBars = 6,  // stacked columns
  kKindStep = 7,         // step curves (survival curves)
  kKindScatter = 8,      // points of x-y pairs ("Punkte-Diagramm")
  kKindArea = 9,         // filled areas under the series
};

inline constexpr int kPicAxisNone = 99;  // axis type: 3 or above 98 draws no axis
inline constexpr int kPicAxisNumeric = 0;
inline constexpr int kPicAxisText = 1;
inline constexpr int kPicScaleTexts = 15;
inline constexpr int kPicScaleTextLength = 20;
inline constexpr int kPicAxisTitleLength = 40;
inline constexpr int kPicTitleLength = 80;
inline constexpr int kPicLegendEntries = 14;
inline constexpr int kPicLegendLength = 20;
inline constexpr int kPicLeftFooterLength = 480;
inline constexpr int kPicRightFooterLength = 240;
inline constexpr int kPicFooterLines = 6;
inline constexpr int kPicSeries = 6;
inline constexpr int kPicValues = 10666;
inline constexpr int kPicFurtherBytes = 8200;
// Values at or above this end a series (1E20 as stored reads back just below 1E20), values at or
// below kPicMissing are missing points.
inline constexpr double kPicEndMark = 1e19;
inline constexpr double kPicEnd = 1e20;
inline constexpr double kPicMissing = -1e10;

struct PicAxis {
  int type = kPicAxisNumeric;  // kPicAxisNumeric, kPicAxisText, 3 or above 98: none
  int offset = 0;              // picture units between the plot area and the axis
  std::string title;
  int titlePosition = 0;     // 0 "daneben", 1 "am Ende"
  int labelOrientation = 0;  // 0 "normal", 1 "gedreht"
  double labelFrom = 0;      // label limits
  double labelTo = 0;
  double labelDistance = 0;  // <= 0: the scale's intervals
  int decimals = 0;
  int subintervals = 0;
  bool grid = false;
  double scaleFrom = 0;  // scale range (the world window follows it)
  double scaleTo = 1;
  std::array<std::string, kPicScaleTexts> texts;  // text axes: the labels at 1, 2, ...
  int textCount = 0;
  bool shiftRight = false;  // text axes: labels between the ticks
  friend bool operator==(const PicAxis&, const PicAxis&) = default;
};

struct PicSeries {
  int xStart = 0;  // index of the first x value in the data block; xStep 0: x = 1, 2, ...
  int xStep = 0;
  int yStart = 0;
  int yStep = 1;
  int count = 0;
  int number = 1;     // 1..6: colour, symbol, line style and pattern of the settings
  int mode = 0;       // 0 connected line with symbols, 1 symbols only, 2 line only
  double factor = 1;  // y is drawn as factor * y + offset
  double offset = 0;
  friend bool operator==(const PicSeries&, const PicSeries&) = default;
};

struct PicLayout {
  int kind = kKindLines;
  std::array<int, 4> area{-15, 15, 85, 85};  // left, bottom, right, top in %; left < 0: automatic
  std::array<int, 4> plotRect{};             // the plot area in device units, left by the last rendering
  std::array<double, 4> world{0, 1, 0, 1};   // x from, x to, y from, y to
  PicAxis x;
  PicAxis y;
  std::array<std::string, 2> titles;
  bool legendShown = false;
  int legendPosition = 0;  // 0..8
  int legendCount = 0;
  std::array<std::string, kPicLegendEntries> legend;
  std::string leftFooter;  // lines separated by line feeds
  std::string rightFooter;
  // The kind's special settings: [0] connect the central values, [1] 0 means 1 medians, [2] first
  // mark, [3] mark distance, [4] curve type, [5] direction.
  std::array<int, 8> special{};
  int seriesCount = 0;
  std::array<PicSeries, kPicSeries> series;
  friend bool operator==(const PicLayout&, const PicLayout&) = default;
};

class TPic {
 public:
  static constexpr int kLayoutBytes = 4096;
  static constexpr int kSettingsBytes = GraphSettings::kSize;
  static constexpr int kDataBytes = 64000;
  static constexpr int kRecordBytes = kLayoutBytes + kSettingsBytes + kDataBytes + kPicFurtherBytes;

  TPic();

  PicLayout layout;
  GraphSettings settings;
  std::vector<double> values;         // kPicValues
  std::vector<std::uint8_t> further;  // kPicFurtherBytes

  // Zeroes the layout, the values and the further block; the settings stay.
  void clear();
  // Value i, 0 outside the block.
  double value(int index) const;
  void setValue(int index, double v);

  std::vector<std::uint8_t> encode() const;
  // Any bytes: a short record reads as zeros where it ends, numbers and texts are held to their limits.
  static TPic decode(std::span<const std::uint8_t> bytes);
};

}  // namespace veltrix

// The graph settings record: the look of every graph (fonts, colours, symbols, line styles, fill
// patterns, frames, grids and the output choices). The system parameters keep it; every picture carries
// a copy, and the plot engine draws by it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/base/canvas.h"

namespace veltrix {

enum GraphTextKind : int { kTextTitle = 0, kTextAxisLabels = 1, kTextLegend = 2, kTextFooters = 3 };

// The colours of the picture parts, in the order the graph options list them.
enum PicturePart : int {
  kPartBackground = 0,         // "Hintergrund Bild"
  kPartPlotBackground = 1,     // "Hintergrund x-y-Bereich"
  kPartAxes = 2,               // "Achsen"
  kPartAxisLabels = 3,         // "Achsenbeschriftung"
  kPartBarGrid = 4,            // "Balkengitter"
  kPartBarEdge = 5,            // "Balkenrand"
  kPartShadow = 6,             // "Schatten"
  kPartTitle = 7,              // "Überschrift"
  kPartTitleBackground = 8,    // "Hintergrund Überschrift"
  kPartTitleFrame = 9,         // "Rahmen Überschrift"
  kPartLegend = 10,            // "Legende"
  kPartLegendBackground = 11,  // "Hintergrund Legende"
  kPartLegendFrame = 12,       // "Rahmen Legende"
  kPartFooters = 13,           // "Fußzeilen"
};

// Graph settings record, 440 bytes, followed wherever it travels by the print orientation and the
// print-dialog byte (together 442 bytes):
//
//   offset  size  content                                                       range     default
//        0   256  font name, length-prefixed (length byte + 255 characters)               "Arial"
//      256     1  font pitch                                                    0..2      1
//      257     4  text sizes in points: title, axis labels, legend, footers     6..15     9
//      261     4  bold flags of the same four text kinds                        0/1       1,0,0,0
//      265    93  colour table: 31 entries of 3 bytes (red, green, blue)                  see below
//      358     6  colour index of the series 1..6                               0..30     2,3,4,5,6,12
//      364     6  symbol of the series 1..6                                     0..10     3,9,7,4,10,8
//      370    12  fill-pattern table: series 1..6 on the screen, then 1..6 in   0..7      0 (x6),
//                 black and white (pattern index i, monochrome i + 6)                     4,6,1,2,3,5
//      382    12  line-style table, arranged like the fill patterns             1..6      1 (x6),
//                                                                                         1,2,3,4,5,6
//      394    14  colour indexes of the picture parts (PicturePart order)       0..30     see below
//      408     1  frame of the x-y area: 0 open, 1 framed                       0..1      1
//      409     1  frame kind of the title: 0 none, 1 simple, 2 shadow           0..2      0
//      410     1  frame kind of the legend, as the title's                      0..2      1
//      411     1  frame width of the title: 0 picture, 1 diagram, 2 text width  0..2      1
//      412     1  horizontal grid lines: 0 none, 1..3 dash styles               0..3      0
//      413     1  vertical grid lines, as the horizontal ones                   0..3      0
//      414     1  bar width in %                                                10..90    60
//      415     1  filling of histogram classes in %                             20..100   100
//      416     1  overlap of bar charts in %                                    0..80     30
//      417     1  box width of box-and-whisker plots: 0 narrow, 1 normal        0..1      1
//      418     1  picture width when saved: 0 screen size, 1 twice, 2 3 times   0..2      0
//      419     1  saved pictures in colour (0 black and white)                  0/1       1
//      420    20  reserved, written as zeros
//
// Default colour table (red/green/blue): 0 white, 1 black, 2 blue 0/0/255, 3 red 255/0/0, 4 green
// 0/160/0, 5 magenta 255/0/255, 6 teal 0/160/160, 7 olive 160/160/0, 8 navy 0/0/128, 9 dark red 128/0/0,
// 10 dark green 0/100/0, 11 purple 128/0/128, 12 orange 255/128/0, 13 brown 128/64/0, 14 dark grey
// 64/64/64, 15 grey 128/128/128, 16 steel blue 0/64/128, 17 dark cyan 0/128/128, 18 violet 128/0/255,
// 19 pink 255/0/128, 20 medium grey 160/160/160, and the light colours that black-and-white output
// shows as white: 21 light grey 192/192/192, 22 pale grey 224/224/224, 23 pale yellow 255/255/192,
// 24 pale cyan 192/255/255, 25 pale green 192/255/192, 26 pale red 255/192/192, 27 pale blue
// 192/192/255, 28 pale orange 255/224/192, 29 pale violet 224/192/255, 30 yellow 255/255/0.
// Default picture-part colours: background, x-y area, title and legend backgrounds 0 (white), shadow
// 15 (grey), every other part 1 (black).
struct GraphSettings {
  static constexpr std::size_t kRecordSize = 440;
  static constexpr std::size_t kSize = kRecordSize + 2;  // with the two output bytes
  static constexpr int kColours = 31;
  static constexpr int kSeries = 6;
  static constexpr int kTextKinds = 4;
  static constexpr int kPictureParts = 14;
  static constexpr int kMinTextSize = 6;
  static constexpr int kMaxTextSize = 15;

  std::string fontName = "Arial";
  std::uint8_t fontPitch = 1;
  std::array<std::uint8_t, kTextKinds> textSize{9, 9, 9, 9};
  std::array<bool, kTextKinds> textBold{true, false, false, false};
  std::array<Color, kColours> colours = defaultColours();
  std::array<std::uint8_t, kSeries> seriesColour{2, 3, 4, 5, 6, 12};
  std::array<std::uint8_t, kSeries> seriesSymbol{3, 9, 7, 4, 10, 8};
  std::array<std::uint8_t, 2 * kSeries> fillPattern{0, 0, 0, 0, 0, 0, 4, 6, 1, 2, 3, 5};
  std::array<std::uint8_t, 2 * kSeries> lineStyle{1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6};
  std::array<std::uint8_t, kPictureParts> partColour{0, 0, 1, 1, 1, 1, 15, 1, 0, 1, 1, 0, 1, 1};
  std::uint8_t plotFrame = 1;
  std::uint8_t titleFrame = 0;
  std::uint8_t legendFrame = 1;
  std::uint8_t titleFrameWidth = 1;
  std::uint8_t gridHorizontal = 0;
  std::uint8_t gridVertical = 0;
  std::uint8_t barWidthPercent = 60;
  std::uint8_t histogramFillPercent = 100;
  std::uint8_t barOverlapPercent = 30;
  std::uint8_t boxWidth = 1;
  std::uint8_t savedPictureWidth = 0;
  bool saveInColour = true;
  // The two bytes that follow the record.
  std::uint8_t printOrientation = 0;
  std::uint8_t printDialog = 0;

  static std::array<Color, kColours> defaultColours();
  friend bool operator==(const GraphSettings&, const GraphSettings&) = default;
};

// The 440-byte record followed by the print orientation and the print-dialog byte.
using GraphSettingsRecord = std::array<std::uint8_t, GraphSettings::kSize>;
GraphSettingsRecord EncodeGraphSettings(const GraphSettings& settings);
GraphSettings DecodeGraphSettings(std::span<const std::uint8_t, GraphSettings::kSize> bytes);

}  // namespace veltrix

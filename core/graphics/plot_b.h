// TPlotB: draws a picture model through the plot engine at whatever size the plot engine was begun
// with - the automatic plot area, frame and background, both axes with ticks, labels, titles and grid
// lines, the title block, the legend in its position, the footers, and the data by the kind's
// renderer. The picture is only read: the plot rectangle and the automatic area are outputs.
#pragma once

#include <array>

#include "core/graphics/picture.h"
#include "core/graphics/plot.h"

namespace veltrix {

struct RenderResult {
  bool drawn = false;
  // The plot area in % of the picture (left, bottom, right, top) as laid out, and in device units
  // (y upwards).
  std::array<int, 4> area{};
  ClipRect plotRect;
};

class TPlotB {
 public:
  static RenderResult render(const TPic& pic, TPlot& plot);
};

}  // namespace veltrix

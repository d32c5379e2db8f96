// Any bytes as a picture record: decoded, then drawn by the renderer on the recording canvas and on
// the SVG canvas at two sizes. Numbers and texts are held to their limits, kinds outside 1..9 draw
// only the frame and axes; the drawing must end in bounded time without reading out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/graphics/picture.h"
#include "core/graphics/plot.h"
#include "core/graphics/plot_b.h"
#include "core/graphics/svg_canvas.h"
#include "tests/support/recording_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  const TPic pic = TPic::decode(std::span<const std::uint8_t>(data, size));
  {
    test::RecordingCanvas canvas;
    TPlot plot(canvas);
    plot.beginBitmap(200, 150, pic.settings, 1, false, 96);
    TPlotB::render(pic, plot);
  }
  {
    SvgCanvas canvas(160, 120);
    TPlot plot(canvas);
    plot.beginBitmap(80, 60, pic.settings, 2, true, 96);
    TPlotB::render(pic, plot);
    (void)canvas.finish();
  }
  // The round trip keeps what was decoded.
  const std::vector<std::uint8_t> again = pic.encode();
  if (!(TPic::decode(again).layout == pic.layout)) __builtin_trap();
  return 0;
}

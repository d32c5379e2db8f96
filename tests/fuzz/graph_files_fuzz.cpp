// Any bytes as the graph work file of the statistical parameters (first byte even) or of the frequency
// tables (odd): a valid file is written first, then replaced by the remaining bytes (second byte
// below 64) or patched with them as (offset, byte) pairs. The graph dialog's reader must refuse it
// naming the file or give data that its model turns into a picture that draws.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/analysis/graph_files.h"
#include "core/graphics/graph_dialogs.h"
#include "core/graphics/plot.h"
#include "core/graphics/plot_b.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/recording_ui.h"

namespace {

using namespace veltrix;

std::string Name() {
  static const std::string name =
      (std::filesystem::temp_directory_path() / ("veltrix-graph-fuzz-" + std::to_string(::getpid()) + ".$$m"))
          .string();
  return name;
}

void Draw(const TPic& pic) {
  test::RecordingCanvas canvas;
  TPlot plot(canvas);
  plot.beginBitmap(160, 120, pic.settings, 1, false, 96);
  TPlotB::render(pic, plot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  test::RecordingUi ui;
  const bool frequency = (data[0] & 1) != 0;
  const std::string name = Name();
  if (frequency) {
    HFGraphData d;
    d.code = 31;
    d.rows = 2;
    d.cols = 2;
    d.tables = {0, 1, 11, 3};
    d.rowLabels = {"a", "b"};
    d.colLabels = {"x", "y"};
    d.counts = {1, 2, 3, 4, 5, 9, 5, 7, 12};
    WriteHFGraphFile(ui, name, d);
  } else {
    KGGraphData d;
    d.labels = {"A", "B", "C"};
    for (int c = 0; c < 3; ++c) {
      std::array<double, kGraphStatistics> row{};
      for (int s = 0; s < kGraphStatistics; ++s) row[static_cast<std::size_t>(s)] = c * 10 + s;
      d.statistics.push_back(row);
    }
    WriteKGGraphFile(ui, name, d);
  }
  if (data[1] < 64) {
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
  } else {
    std::fstream f(name, std::ios::in | std::ios::out | std::ios::binary);
    for (std::size_t i = 2; i + 2 < size; i += 3) {
      f.seekp((data[i] | (data[i + 1] << 8)) % 6902);
      f.put(static_cast<char>(data[i + 2]));
    }
  }
  TPic pic;
  if (frequency) {
    HFGraphData d;
    if (ReadHFGraphFile(ui, name, d)) {
      HFPlotModel model(d);
      model.choices.table = data[1] % 8;
      model.choices.byRows = (data[1] & 8) != 0;
      for (int i = 0; i < 7; ++i) model.select(i);
      model.normalise();
      model.build(pic);
      Draw(pic);
    }
  } else {
    KGGraphData d;
    if (ReadKGGraphFile(ui, name, d)) {
      KGPlotModel model(d);
      model.choices.type = data[1] % 4;
      model.choices.range = data[1] / 4 % 12;
      model.choices.connect = (data[1] & 64) != 0;
      model.normalise();
      model.build(pic);
      Draw(pic);
    }
  }
  std::filesystem::remove(name);
  return 0;
}

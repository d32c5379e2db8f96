// Saving a graph: a picture with a full data block (6 series of 1777 points each) rendered at
// 1600x1200 times 3 (4800x3600 pixels) off screen and saved as JPEG, as the graph window's "Speichern
// unter" and veltrix-batch graph do. Prints the time of each step; the aim is under 0.5 s in all.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/graphics/image_writers.h"
#include "core/graphics/picture.h"
#include "gui/picture_output.h"

int main() {
  using namespace veltrix;
  using Clock = std::chrono::steady_clock;
  TPic pic;
  PicLayout& l = pic.layout;
  l.kind = kKindLines;
  l.area = {-15, 15, 85, 85};
  l.titles[0] = "Sechs Reihen";
  l.legendShown = true;
  l.legendCount = 6;
  l.seriesCount = 6;
  const int points = kPicValues / 6 - 1;  // 1776 values and an end mark per series
  l.world = {0, static_cast<double>(points + 1), -1.5, 1.5};
  l.y.labelDistance = 0.5;
  l.y.labelFrom = -1.5;
  l.y.labelTo = 1.5;
  l.x.labelFrom = 0;
  l.x.labelTo = points + 1;
  l.x.labelDistance = 200;
  for (int s = 0; s < 6; ++s) {
    l.legend[static_cast<std::size_t>(s)] = "Reihe " + std::to_string(s + 1);
    const int start = s * (points + 1);
    for (int i = 0; i < points; ++i) pic.setValue(start + i, std::sin(i * 0.01 + s) * (1 - s * 0.1));
    pic.setValue(start + points, kPicEnd);
    l.series[static_cast<std::size_t>(s)] = PicSeries{0, 0, start, 1, points, s + 1, 2, 1, 0};
  }
  EnsureGuiApplication();
  const std::string name = (std::filesystem::temp_directory_path() / "veltrix-graph-bench.jpg").string();
  for (int round = 0; round < 3; ++round) {
    const auto t0 = Clock::now();
    const QImage image = RenderPicture(pic, 1600, 1200, 3, false);
    const auto t1 = Clock::now();
    const RgbImage rgb = ToRgbImage(image);
    const std::string jpeg = EncodeJpeg(rgb);
    const auto t2 = Clock::now();
    const bool ok = WriteImageFile(name, jpeg);
    const auto t3 = Clock::now();
    const auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("round %d: %dx%d render %.0f ms, JPEG %.0f ms (%zu bytes), write %.0f ms, total %.0f ms%s\n",
                round + 1, rgb.width, rgb.height, ms(t0, t1), ms(t1, t2), jpeg.size(), ms(t2, t3), ms(t0, t3),
                ok ? "" : " (write failed)");
  }
  std::filesystem::remove(name);
  return 0;
}

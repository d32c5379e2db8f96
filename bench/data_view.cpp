// The data view on a file of one million records: the time to open it (index the file and show the
// first page), to scroll to the last record, and to page through 200 screens at random places, with the
// peak resident memory before and after. Runs without a display (offscreen) unless QT_QPA_PLATFORM is set.
// Run from a Release build folder:
//   ninja -C build-release bench_data_view && build-release/bench/data_view
#include <sys/resource.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "app/datafile/data_view_window.h"
#include "cli/batch_ui.h"
#include "core/datafile/params.h"

namespace {

constexpr int kRecords = 1000000;

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Written line by line, so that the file never sits in this program's memory.
void WriteFile(const std::string& name) {
  std::FILE* out = std::fopen(name.c_str(), "wb");
  if (!out) std::exit(1);
  for (int i = 0; i < kRecords; ++i)
    std::fprintf(out, "1%6d %d %3d %5.1f %-24s %02d.%02d.%04d\r\n", i + 1, 1 + i % 2, 20 + i % 70,
                 50.0 + (i % 500) / 10.0, "Herzinsuffizienz", 1 + i % 28, 1 + i % 12, 2019 + i % 5);
  std::fputc(26, out);
  std::fclose(out);
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  const std::string file = (std::filesystem::temp_directory_path() / "veltrix-bench-data-view.dt1").string();
  WriteFile(file);
  std::printf("file: %d records, %.1f MB\n", kRecords, std::filesystem::file_size(file) / 1e6);

  veltrix::cli::BatchUi ui(std::cerr, false);
  veltrix::TParams params(ui);
  params.putVariable(1, "NR", 1, 7);
  params.putVariable(2, "GESCHL", 8, 2);
  params.putVariable(3, "ALTER", 10, 4);
  params.putVariable(4, "GEWICHT", 14, 6);
  params.putVariable(5, "DIAGNOSE>", 21, 24);
  params.putVariable(6, "DATUM", 46, 10);
  params.setVariableCount(6);

  veltrix::TDataViewForm view;
  view.resize(1000, 700);
  view.show();
  QApplication::processEvents();
  const double before = PeakMegabytes();

  auto start = std::chrono::steady_clock::now();
  view.showFile(params, file);
  QApplication::processEvents();
  view.repaint();
  const double open = Seconds(start);

  start = std::chrono::steady_clock::now();
  view.table()->scrollToBottom();
  view.repaint();
  const double last = Seconds(start);

  std::mt19937 random(7);
  QScrollBar* bar = view.table()->verticalScrollBar();
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) {
    bar->setValue(static_cast<int>(random() % static_cast<unsigned>(bar->maximum() + 1)));
    view.repaint();
  }
  const double pages = Seconds(start);

  std::printf("open (index and first screen): %.3f s\n", open);
  std::printf("scroll to the last record:     %.3f s\n", last);
  std::printf("200 screens at random places:  %.3f s (%.1f ms a screen)\n", pages, pages / 200 * 1000);
  std::printf("index: %.1f MB; peak resident memory %.1f MB before opening, %.1f MB after\n",
              view.model()->recordIndex().indexBytes() / 1e6, before, PeakMegabytes());
  std::filesystem::remove(file);
  return 0;
}

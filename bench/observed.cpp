// Seconds and peak memory of "veltrix-batch FILE analyse 51" (1000 distinct values, the normality
// test), "analyse 61" (20 variables) and "analyse 21" (10 variables) over generated studies of 100,000
// and 1,000,000 one-line records of 20 numeric variables. Every run is a child process of its own, so
// each peak is its own. With a folder argument it only writes the study of 1,000,000 records there
// (bench.dt1, bench.prm and the ten variables of code 21 as bench.csv for a reference program). Run
// from a Release build folder:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build-release
//   bench_observed && build-release/bench/observed
// The comparison with R (cor() after read.csv, bench/observed_reference.R): write the study with
//   build-release/bench/observed /tmp/ob
// and time "Rscript bench/observed_reference.R /tmp/ob/bench.csv" against "build-release/veltrix-batch
// /tmp/ob/bench.dt1 analyse 21 --vars1 V01,..,V10 --groups1 0" as whole processes.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/batch_study.h"
#include "core/datafile/params.h"
#include "tests/support/recording_ui.h"

namespace {

constexpr int kVariables = 20;

std::string Name(int v) {
  char name[8];
  std::snprintf(name, sizeof name, "V%02d", v);
  return name;
}

// G in column 1 (1, 2); V01..V20 in columns 3.., 6 characters each with a blank before: V01 takes
// 1000 distinct values 0.0 .. 99.9, the others follow V01 with noise of their own.
bool MakeStudy(const std::string& dir, long records, bool csv) {
  veltrix::test::RecordingUi ui;
  veltrix::TParams params(ui);
  if (!params.createDefault(dir + "/bench.prm")) return false;
  params.putVariable(1, "G", 1, 1);
  for (int v = 1; v <= kVariables; ++v) params.putVariable(v + 1, Name(v), 3 + 7 * (v - 1), 6);
  params.setVariableCount(kVariables + 1);
  if (!veltrix::bench::PutGroupsOfG(params, 2)) return false;
  if (!params.write()) return false;
  std::ofstream out(dir + "/bench.dt1", std::ios::binary);
  std::ofstream table;
  if (csv) {
    table.open(dir + "/bench.csv", std::ios::binary);
    for (int v = 1; v <= 10; ++v) table << Name(v) << (v < 10 ? ',' : '\n');
  }
  std::uint32_t state = 12345;
  std::string line;
  char field[16];
  for (long i = 0; i < records; ++i) {
    state = state * 1664525u + 1013904223u;
    const int g = 1 + static_cast<int>(state >> 31);
    const int base = static_cast<int>((state >> 8) % 1000);
    line = "1" + std::to_string(g);
    std::string csvLine;
    for (int v = 1; v <= kVariables; ++v) {
      state = state * 1664525u + 1013904223u;
      const int tenths = v == 1 ? base : base / v + static_cast<int>((state >> 12) % 500);
      std::snprintf(field, sizeof field, " %4d.%d", tenths / 10, tenths % 10);
      line += field;
      if (csv && v <= 10) csvLine += std::string(field + 1) + (v < 10 ? "," : "\n");
    }
    out << line << "\r\n";
    if (csv) table << csvLine;
  }
  return out.good() && (!csv || table.good());
}

std::string Names(int count) {
  std::string names;
  for (int v = 1; v <= count; ++v) names += (v > 1 ? "," : "") + Name(v);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  return veltrix::bench::StudyMain(
      argc, argv, "observed", MakeStudy, [](const std::string& file, long records) {
        const std::vector<std::pair<std::string, std::string>> runs = {
            {"51", "V01"}, {"61", Names(20)}, {"21", Names(10)}};
        for (const auto& [code, variables] : runs) {
          const veltrix::bench::Figures f =
              veltrix::bench::BestOfThree({file, "analyse", code, "--vars1", variables, "--groups1", "0"});
          if (f.status != 0) {
            std::printf("analyse %s failed (%d)\n", code.c_str(), f.status);
            return false;
          }
          std::printf("%8ld records (%ld bytes): analyse %s %.3f s (%ld KB peak)\n", records,
                      static_cast<long>(std::filesystem::file_size(file)), code.c_str(), f.seconds, f.peakKb);
        }
        return true;
      });
}

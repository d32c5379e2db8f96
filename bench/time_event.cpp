// Seconds and peak memory of "veltrix-batch FILE analyse 41" (Kaplan-Meier) and "analyse 42" (life
// table) over generated studies of 100,000 and 1,000,000 one-line records: two groups, follow-up times
// of 1..3650 days (3650 distinct times), about one event in three. Every run is a child process of its
// own, so each peak is its own. With a folder argument it only writes the study of 1,000,000 records
// there (bench.dt1, bench.prm and the same data as bench.csv for a reference program). Run from a
// Release build folder:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build-release
//   bench_time_event && build-release/bench/time_event
// The comparison with R (survfit and survdiff after read.csv, bench/time_event_reference.R):
//   build-release/bench/time_event /tmp/te && farm-bench --vs "Rscript bench/time_event_reference.R
//   /tmp/te/bench.csv" -- build-release/veltrix-batch /tmp/te/bench.dt1 analyse 41 --vars1 T --vars2 E
//   --groups1 1,2

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/batch_study.h"
#include "core/datafile/params.h"
#include "core/stats/real48.h"
#include "tests/support/recording_ui.h"

namespace {

// G in column 1 (1, 2), T in columns 3..6, E in column 8 (1 event, 0 censored); class division 20 with
// the yearly boundaries 365, 730, .., 3285 for the life table.
bool MakeStudy(const std::string& dir, long records, bool csv) {
  veltrix::test::RecordingUi ui;
  veltrix::TParams params(ui);
  if (!params.createDefault(dir + "/bench.prm")) return false;
  params.putVariable(1, "G", 1, 1);
  params.putVariable(2, "T", 3, 4);
  params.putVariable(3, "E", 8, 1);
  params.setVariableCount(3);
  if (!veltrix::bench::PutGroupsOfG(params, 2)) return false;
  veltrix::ClassDivisionRecord years{};
  years[0] = 20;
  years[1] = 9;
  for (int i = 0; i < 9; ++i)
    veltrix::writeReal48(365.0 * (i + 1), &years[static_cast<std::size_t>(2 + 6 * i)]);
  params.putClassDivision(20, years);
  if (!params.write()) return false;
  std::ofstream out(dir + "/bench.dt1", std::ios::binary);
  std::ofstream table;
  if (csv) {
    table.open(dir + "/bench.csv", std::ios::binary);
    table << "g,t,e\n";
  }
  std::uint32_t state = 12345;
  char line[32];
  for (long i = 0; i < records; ++i) {
    state = state * 1664525u + 1013904223u;
    const int g = 1 + static_cast<int>(state >> 31);
    const int t = 1 + static_cast<int>((state >> 8) % 3650);
    const int e = ((state >> 4) % 3) == 0 ? 1 : 0;
    std::snprintf(line, sizeof line, "1%d %4d %d\r\n", g, t, e);
    out << line;
    if (csv) table << g << ',' << t << ',' << e << '\n';
  }
  return out.good() && (!csv || table.good());
}

}  // namespace

int main(int argc, char** argv) {
  return veltrix::bench::StudyMain(
      argc, argv, "time-event", MakeStudy, [](const std::string& file, long records) {
        for (const int code : {41, 42}) {
          const veltrix::bench::Figures f = veltrix::bench::BestOfThree(
              code == 41 ? std::vector<std::string>{file, "analyse", "41", "--vars1", "T", "--vars2", "E",
                                                    "--groups1", "1,2"}
                         : std::vector<std::string>{file, "analyse", "42", "--vars1", "T", "--class1", "20",
                                                    "--vars2", "E", "--groups1", "1,2"});
          if (f.status != 0) {
            std::printf("analyse %d failed (%d)\n", code, f.status);
            return false;
          }
          std::printf("%8ld records (%ld bytes): analyse %d %.3f s (%ld KB peak)\n", records,
                      static_cast<long>(std::filesystem::file_size(file)), code, f.seconds, f.peakKb);
        }
        return true;
      });
}

// Synchronous addition and group extraction over large files: "veltrix-batch BASE add OTHER" of two
// files of 1,000,000 and 2,000,000 one-line records each (keys 1..n in the base, every second key from 1
// in the additional file, so half the records are joined and the rest of the additional ones come
// alone), and "extract-group 1" (the records with a value from 1 to 49) from 1,000,000 and 2,000,000
// records, each run in a child process of its own with its records per second and its peak memory.
// Run from a Release build folder:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build-release bench_io
//   && build-release/bench/io

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench/child_figures.h"
#include "cli/batch.h"
#include "core/datafile/params.h"
#include "core/groups/group_language.h"
#include "tests/support/recording_ui.h"

namespace {

using veltrix::bench::Child;
using veltrix::bench::Figures;

// n records: the key (1..8), a value 0..99 (10..12) and a text, CR LF each; the key of record i is
// first + step * (i - 1).
bool WriteFile(const std::string& name, long n, long step, const char* text) {
  std::FILE* out = std::fopen(name.c_str(), "wb");
  if (out == nullptr) return false;
  for (long i = 1; i <= n; ++i)
    std::fprintf(out, "1%8ld %3ld %s\r\n", 1 + step * (i - 1), (i * 37) % 100, text);
  return std::fclose(out) == 0;
}

bool WriteParams(veltrix::Ui& ui, const std::string& name, const char* third) {
  veltrix::TParams params(ui);
  if (!params.createDefault(name)) return false;
  params.putVariable(1, "KEY", 1, 8);
  params.putVariable(2, "WERT", 10, 3);
  params.putVariable(3, third, 14, 20);
  params.setVariableCount(3);
  const veltrix::GroupCompileResult group =
      veltrix::CompileGroupDefinition(params, {"WERT : 1,-,49"}, "G", "G");
  if (!group.ok) return false;
  veltrix::GroupRecord record = group.record;
  record[0] = 1;
  params.putGroup(1, record);
  return params.write();
}

void Report(const char* what, long records, const Figures& f) {
  std::printf("%s, %ld records: %.3f s, %.2f million records per second (%ld KB peak)\n", what, records,
              f.seconds, static_cast<double>(records) / f.seconds / 1e6, f.peakKb);
}

}  // namespace

int main() {
  veltrix::test::RecordingUi ui;
  const std::string dir = std::filesystem::temp_directory_path().string() + "/veltrix-bench-io";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string base = dir + "/base.dt1";
  const std::string other = dir + "/zusatz.dt1";
  const std::string out = dir + "/gruppe.dt1";
  if (!WriteParams(ui, dir + "/zusatz.prm", "LABOR>")) return 1;

  for (const long records : {1000000L, 2000000L}) {
    double best = 1e9;
    long peakKb = 0;
    for (int round = 0; round < 3; ++round) {
      if (!WriteParams(ui, dir + "/base.prm", "NAME>") || !WriteFile(base, records, 1, "Basisdatensatz") ||
          !WriteFile(other, records, 2, "Zusatzdatensatz"))
        return 1;
      const Figures run = Child([&] {
        std::ostringstream o, e;
        return veltrix::cli::runBatch({base, "add", other, "--key", "KEY", "--other-key", "KEY"}, o, e);
      });
      if (run.status != 0) {
        std::printf("veltrix-batch add failed (%d)\n", run.status);
        return 1;
      }
      best = std::min(best, run.seconds);
      peakKb = std::max(peakKb, run.peakKb);
    }
    // Both files are read: the records of both count.
    Report("veltrix-batch add (both files)", 2 * records, Figures{best, peakKb, 0});

    best = 1e9;
    peakKb = 0;
    if (!WriteParams(ui, dir + "/base.prm", "NAME>") || !WriteFile(base, records, 1, "Basisdatensatz"))
      return 1;
    for (int round = 0; round < 3; ++round) {
      std::filesystem::remove(out);
      const Figures run = Child([&] {
        std::ostringstream o, e;
        return veltrix::cli::runBatch({base, "extract-group", "1", out}, o, e);
      });
      if (run.status != 0) {
        std::printf("veltrix-batch extract-group failed (%d)\n", run.status);
        return 1;
      }
      best = std::min(best, run.seconds);
      peakKb = std::max(peakKb, run.peakKb);
    }
    Report("veltrix-batch extract-group 1", records, Figures{best, peakKb, 0});
  }
  std::filesystem::remove_all(dir);
  return 0;
}

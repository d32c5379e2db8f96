// What the benches of whole analyses share: the groups of a generated study, a run of veltrix-batch
// in a child process of its own (best of three), and the frame of main that writes the studies of
// 100,000 and 1,000,000 records in turn.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/child_figures.h"
#include "cli/batch.h"
#include "core/datafile/params.h"
#include "core/groups/group_language.h"

namespace veltrix::bench {

// Groups 1 .. count: group g holds the records whose variable G holds g.
inline bool PutGroupsOfG(TParams& params, int count) {
  for (int g = 1; g <= count; ++g) {
    const GroupCompileResult r =
        CompileGroupDefinition(params, {"G : " + std::to_string(g)}, "Gruppe", "G" + std::to_string(g));
    if (!r.ok) return false;
    params.putGroup(g, r.record);
  }
  return true;
}

// One run of veltrix-batch with args (the study file first) in a child process.
inline Figures BatchChild(const std::vector<std::string>& args) {
  return Child([&] {
    std::ostringstream out, err;
    return cli::runBatch(args, out, err);
  });
}

// Three runs: the best wall time, the peak memory of the last run; a failed run ends the rounds with
// its status.
inline Figures BestOfThree(const std::vector<std::string>& args) {
  Figures best;
  best.seconds = 1e9;
  for (int round = 0; round < 3; ++round) {
    const Figures f = BatchChild(args);
    if (f.status != 0) return f;
    best.seconds = std::min(best.seconds, f.seconds);
    best.peakKb = f.peakKb;
  }
  return best;
}

// The frame of main: with a folder argument only writes the study of 1,000,000 records there with its
// table for a reference program (make(dir, records, true)); otherwise writes the studies of 100,000 and
// 1,000,000 records in turn into a temporary folder named after the bench and hands each file
// (bench.dt1) with its record count to measure, which returns false when a run failed.
template <class Make, class Measure>
int StudyMain(int argc, char** argv, const std::string& name, Make make, Measure measure) {
  if (argc > 1) {
    std::filesystem::create_directories(argv[1]);
    return make(std::string(argv[1]), 1000000L, true) ? 0 : 1;
  }
  const std::string dir = std::filesystem::temp_directory_path().string() + "/veltrix-bench-" + name;
  std::filesystem::create_directories(dir);
  for (const long records : {100000L, 1000000L}) {
    if (!make(dir, records, false)) {
      std::printf("could not write the study in %s\n", dir.c_str());
      return 1;
    }
    if (!measure(dir + "/bench.dt1", records)) return 1;
  }
  std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace veltrix::bench

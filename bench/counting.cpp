// Seconds of counting n distinct values (in a shuffled order, two components) through the bounded
// cache into the counting work file and reading them back, for 10^5 and 10^6 distinct values: the
// order statistics of an analysis over that many different values. Run from a Release build folder:
//   cmake --build build-release --target bench_counting && build-release/bench/counting

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <vector>

#include "core/analysis/counting_cache.h"
#include "core/datafile/dat_count.h"
#include "tests/support/recording_ui.h"

int main() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "veltrix-bench-counting";
  std::filesystem::create_directories(dir);
  const std::string name = (dir / "count.$$a").string();
  for (const long distinct : {100'000L, 1'000'000L}) {
    std::vector<double> values(static_cast<std::size_t>(distinct));
    std::iota(values.begin(), values.end(), 1.0);
    for (double& v : values) v = v / 8.0;  // exact in six bytes
    std::shuffle(values.begin(), values.end(), std::mt19937(7));
    veltrix::test::RecordingUi ui;
    veltrix::TDatCount store(ui);
    const auto start = std::chrono::steady_clock::now();
    if (!store.openNew(name, 2)) return 1;
    veltrix::CountingCache cache(store, 2);
    std::array<std::uint8_t, 2> flags{1, 0};
    for (std::size_t i = 0; i < values.size(); ++i) {
      flags[1] = static_cast<std::uint8_t>(i % 2);
      if (!cache.add(flags, values[i])) return 1;
    }
    if (!cache.flush() || !store.finish()) return 1;
    const veltrix::DatCountHeader header = store.openForReading(name);
    long read = 0;
    for (veltrix::DatCountEntry e = store.next(); e.ordinal != 0; e = store.next()) ++read;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%8ld distinct values: %7.3f s, %ld read back, file holds %d%s\n", distinct, seconds, read,
                header.distinctValues, store.overflow() ? " (overflowed)" : "");
    store.deleteFile();
  }
  std::filesystem::remove_all(dir);
  return 0;
}

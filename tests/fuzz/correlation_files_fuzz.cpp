// Any bytes as the work files that the scatter plot of a correlation result reads back: a small
// analysis of code 21 writes valid files once; the first byte then chooses which file is damaged (the
// matrix, the plot sample or the extremes) and how - replaced by the remaining bytes, or patched with
// them as (offset, byte) triples so that most of the file stays valid. The reader must refuse the
// files or hand out finite values of the right count, never crash or read out of bounds.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/analysis/selection_slots.h"
#include "core/procedures/correlation.h"
#include "core/procedures/correlation_files.h"
#include "tests/fuzz/fuzz_study.h"

namespace {

using namespace veltrix;
using namespace veltrix::fuzz;

// The three work files of a valid result.
std::array<std::string, 3> ValidFiles(const std::string& dir) {
  WriteAll(dir + "/s.dt1",
           "1 1.5   2   7\r\n"
           "1 2.5   3   1\r\n"
           "1 3.0   5   4\r\n"
           "1 4.5   4   2\r\n"
           "1 6.0   8   9\r\n");
  test::RecordingUi ui;
  TParams params(ui);
  params.putVariable(1, "X", 1, 4);
  params.putVariable(2, "Y", 6, 3);
  params.putVariable(3, "Z", 10, 3);
  params.setVariableCount(3);
  TTMnX tables;
  AnalysisContext context(ui, params, tables, 21);
  const bool ok = RunPass(context, nullptr, dir, [](VariableSelectionModel& model) {
    model.setEntries(kVariableBox1, {"X", "Y", "Z"});
    model.setEntries(kGroupBox1, {"0"});
  });
  if (!ok) std::abort();
  if (!ReadCorrelationFiles(ui, dir + "/w2", dir + "/w3", dir + "/w4")) std::abort();
  return {ReadAll(dir + "/w2"), ReadAll(dir + "/w3"), ReadAll(dir + "/w4")};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string dir = MakeFuzzDir("corr");
  static const std::array<std::string, 3> valid = ValidFiles(dir);
  const int which = data[0] % 3;
  const bool patch = (data[0] & 4) != 0;
  std::array<std::string, 3> files = valid;
  std::string& target = files[static_cast<std::size_t>(which)];
  DamageFile(target, data, size, patch);
  const std::array<const char*, 3> names = {"/m", "/x", "/y"};
  for (std::size_t i = 0; i < 3; ++i) WriteAll(dir + names[i], files[i]);
  test::RecordingUi ui;
  const std::optional<StoredCorrelation> stored =
      ReadCorrelationFiles(ui, dir + "/m", dir + "/x", dir + "/y");
  if (!stored) return 0;
  const auto k = static_cast<std::size_t>(stored->k);
  if (stored->sums.size() != k * k || stored->means.size() != k) std::abort();
  for (const auto& record : stored->sample)
    if (record.size() != k) std::abort();
  for (const auto& record : stored->extremes)
    if (record.size() != k) std::abort();
  for (int v = 0; v < stored->k; ++v)
    for (int w = v + 1; w < stored->k; ++w) {
      const Coefficient c = CorrelationOf(stored->sum(v, v), stored->sum(w, w), stored->sum(v, w),
                                          static_cast<std::uint64_t>(stored->n), 2);
      if (!std::isfinite(c.r) || !std::isfinite(c.p)) std::abort();
    }
  return 0;
}

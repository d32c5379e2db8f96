// Any bytes as the work files that the graph of an observed-values result reads back: a small analysis
// of code 51 writes valid files once; the first byte then chooses which file is damaged (the matrix or
// the value list) and how - replaced by the remaining bytes, or patched with them as (offset, byte)
// triples so that most of the file stays valid. The reader must refuse the files or hand out finite,
// ascending values with shares up to 1, never crash or read out of bounds.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/analysis/selection_slots.h"
#include "core/procedures/observed_values.h"
#include "core/procedures/observed_values_files.h"
#include "tests/fuzz/fuzz_study.h"

namespace {

using namespace veltrix;
using namespace veltrix::fuzz;

std::array<std::string, 2> ValidFiles(const std::string& dir) {
  WriteAll(dir + "/s.dt1", "1 1.5\r\n1 2.5\r\n1 3.0\r\n1 4.5\r\n1 6.0\r\n1 2.5\r\n1 7.25\r\n");
  test::RecordingUi ui;
  TParams params(ui);
  params.putVariable(1, "X", 1, 4);
  params.setVariableCount(1);
  TTMnX tables;
  AnalysisContext context(ui, params, tables, 51);
  const bool ok = RunPass(context, nullptr, dir, [](VariableSelectionModel& model) {
    model.setEntries(kVariableBox1, {"X"});
    model.setEntries(kGroupBox1, {"0"});
  });
  if (!ok) std::abort();
  if (!ReadObservedValuesFiles(ui, dir + "/w2", dir + "/w3")) std::abort();
  return {ReadAll(dir + "/w2"), ReadAll(dir + "/w3")};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string dir = MakeFuzzDir("observed");
  static const std::array<std::string, 2> valid = ValidFiles(dir);
  const int which = data[0] % 2;
  const bool patch = (data[0] & 4) != 0;
  std::array<std::string, 2> files = valid;
  std::string& target = files[static_cast<std::size_t>(which)];
  DamageFile(target, data, size, patch);
  WriteAll(dir + "/m", files[0]);
  WriteAll(dir + "/x", files[1]);
  test::RecordingUi ui;
  const std::optional<StoredObservedValues> stored = ReadObservedValuesFiles(ui, dir + "/m", dir + "/x");
  if (!stored) return 0;
  if (stored->values.size() != stored->cumulative.size() || stored->values.empty()) std::abort();
  for (std::size_t i = 0; i < stored->values.size(); ++i) {
    if (!std::isfinite(stored->values[i]) || !(stored->cumulative[i] > 0 && stored->cumulative[i] <= 1))
      std::abort();
    if (i > 0 && !(stored->values[i] > stored->values[i - 1])) std::abort();
  }
  for (const StoredTransformation& t : stored->transformations)
    if (t.tested && (!std::isfinite(t.mean) || !(t.sd > 0) || !std::isfinite(t.tg))) std::abort();
  return 0;
}

// Any bytes as the matrix work files that a repetition of a multivariate result reads back (the extra
// buttons "Var.-Red.", "Red. zurück", "Start FA", "Grenzen"): a small variance analysis (102) or factor
// analysis (104) writes valid files; the first byte chooses the analysis, which file is damaged (the
// matrix file or the case file) and how - replaced by the remaining bytes, or patched with them as
// (offset, byte) triples so that most of the file stays valid - and the action that then runs. The
// reader must refuse the files or give a result of finite numbers, never crash or read out of bounds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/analysis/selection_slots.h"
#include "core/groups/group_language.h"
#include "core/procedures/multivariate.h"
#include "core/procedures/variance_analysis.h"
#include "tests/fuzz/fuzz_study.h"

namespace {

using namespace veltrix;
using namespace veltrix::fuzz;

constexpr const char* kRecords =
    "1 1.5   2   7 1\r\n"
    "1 2.5   3   1 1\r\n"
    "1 3.0   5   4 1\r\n"
    "1 4.5   4   2 1\r\n"
    "1 6.0   8   9 1\r\n"
    "1 2.0   1   3 2\r\n"
    "1 3.5   6   5 2\r\n"
    "1 5.0   2   8 2\r\n"
    "1 1.0   7   6 2\r\n"
    "1 4.0   3   2 2\r\n";

void Define(TParams& params) {
  params.putVariable(1, "X", 1, 4);
  params.putVariable(2, "Y", 6, 3);
  params.putVariable(3, "Z", 10, 3);
  params.putVariable(4, "G", 14, 1);
  params.setVariableCount(4);
  for (int g = 1; g <= 2; ++g) {
    const GroupCompileResult r = CompileGroupDefinition(params, {"G : " + std::to_string(g)}, "Gruppe", "G");
    if (!r.ok) std::abort();
    params.putGroup(g, r.record);
  }
}

bool Run(AnalysisContext& context, const std::string& dir) {
  return RunPass(context, nullptr, dir, [&](VariableSelectionModel& model) {
    model.setEntries(kVariableBox1, {"X", "Y", "Z"});
    model.setEntries(
        kGroupBox1, context.code == 102 ? std::vector<std::string>{"1", "2"} : std::vector<std::string>{"0"});
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string dir = MakeFuzzDir("mva");
  static const bool written = [] {
    WriteAll(dir + "/s.dt1", kRecords);
    return true;
  }();
  (void)written;
  const int code = (data[0] & 1) != 0 ? 104 : 102;
  const int file = (data[0] & 2) != 0 ? kMultivariateCaseFile : kMultivariateMatrixFile;
  const bool patch = (data[0] & 4) != 0;
  AnsweringUi ui;
  TParams params(ui);
  Define(params);
  TTMnX tables;
  AnalysisContext context(ui, params, tables, code);
  if (!Run(context, dir)) std::abort();
  if (!ReadMultivariateFiles(ui, context.workFiles)) std::abort();
  const std::string name = context.workFiles[static_cast<std::size_t>(file)];
  std::string target = ReadAll(name);
  DamageFile(target, data, size, patch);
  WriteAll(name, target);
  const std::optional<MultivariateData> stored = ReadMultivariateFiles(ui, context.workFiles);
  if (stored) {
    if (stored->p < 1 || stored->p > kMultivariateMaxVariables || stored->groups < 1 ||
        stored->groups > kMultivariateMaxGroups || static_cast<int>(stored->names.size()) != stored->p)
      std::abort();
    if (stored->code == 102) ComputeVarianceAnalysis(*stored);
  }
  // The actions of the result, with the answers a batch run gives; each either refuses or writes tables
  // of finite numbers.
  const int action = (data[0] >> 3) % 4;
  if (code == 102) {
    if (action % 2 == 0)
      RunMultivariateAction(ui, tables, context.workFiles, context.significance, kActionReduce,
                            std::string("Y"));
    RunMultivariateAction(ui, tables, context.workFiles, context.significance, kActionUndoReduction);
  } else {
    if (action == 1)
      RunMultivariateAction(ui, tables, context.workFiles, context.significance, kActionLimits,
                            std::string("0.001,0.001"));
    RunMultivariateAction(ui, tables, context.workFiles, context.significance, kActionStartFa,
                          std::string(action >= 2 ? "2" : "1"));
  }
  CheckFinite(tables, kTableCount);
  return 0;
}

// Any bytes as a statistics file through the time-event analysis: the first byte chooses Kaplan-Meier
// (41) or the life table (42), with or without the censoring variable, separate or overlapping groups,
// and the time point of a following test. Every record reaches the counting work file or the intervals,
// the tables, the log-rank test and the test at a time point. Nothing may crash, read out of bounds, or
// print a number that is not finite.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/analysis/selection_slots.h"
#include "core/output/table_manager.h"
#include "core/procedures/time_event.h"
#include "tests/fuzz/fuzz_study.h"
#include "tests/support/class_divisions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  using namespace veltrix::fuzz;
  if (size == 0) return 0;
  static const std::string dir = MakeFuzzDir("time-event");
  const std::uint8_t choice = data[0];
  WriteStudyFile(dir, data, size);
  AnsweringUi ui;
  TParams params(ui);
  PutTimeEventVariables(params);
  params.putClassDivision(1, test::numericDivision({-1, 2, 4, 6}));
  PutGroups(params, {"G : 1", "G : 2", "G : 1,2"});

  const int code = (choice & 1) != 0 ? 42 : 41;
  TTMnX tables;
  AnalysisContext context(ui, params, tables, code);
  const ParamSettings settings = params.settings();
  const bool ok = RunPass(context, &settings, dir, [&](VariableSelectionModel& model) {
    model.setEntries(kVariableBox1, {"T"});
    if ((choice & 2) != 0) model.setEntries(kVariableBox2, {"Z"});
    if (code == 42) model.setEntries(kClassBox1, {"1"});
    model.setEntries(kGroupBox1, (choice & 4) != 0 ? std::vector<std::string>{"1", "3"}
                                                   : std::vector<std::string>{"1", "2"});
  });
  if (!ok) return 0;
  CheckFinite(tables, kTableCount);
  if (tables.toolOffered(3)) {
    static const char* const kTimes[] = {"0", "2.5", "-1", "1E30", "x", "4", "1e19", "100"};
    TTMHC(ui, tables, context.workFiles, context.significance, std::string(kTimes[(choice >> 3) & 7]));
    CheckFinite(tables, kTableCount);
  }
  return 0;
}

// Any bytes as a statistics file through the correlation matrix (21), the observed values with their
// normality test (51, a numeric and a text variable) and the data display (61): the first byte chooses
// the code, the variables and the sidedness. Nothing may crash, read out of bounds, or print a number
// that is not finite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/analysis/selection_slots.h"
#include "core/output/plain_text.h"
#include "tests/fuzz/fuzz_study.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  using namespace veltrix::fuzz;
  if (size == 0) return 0;
  static const std::string dir = MakeFuzzDir("observed");
  const std::uint8_t choice = data[0];
  WriteStudyFile(dir, data, size);
  test::RecordingUi ui;
  TParams params(ui);
  params.putVariable(1, "X", 1, 5);
  params.putVariable(2, "G", 7, 1);
  params.putVariable(3, "Y", 9, 9);
  params.putVariable(4, "T>", 19, 60);
  params.putVariable(5, "Z", 80, 4);
  params.setVariableCount(5);
  PutGroups(params, {"G : 1", "G : 2"});
  ParamSettings settings = params.settings();
  settings.testKind = 1 + ((choice >> 4) & 1);
  params.setSettings(settings);

  static constexpr int kCodes[] = {21, 51, 51, 61};
  const int code = kCodes[choice & 3];
  const std::string group = (choice & 4) != 0 ? "1" : "0";
  std::vector<std::string> variables;
  if (code == 21)
    variables =
        (choice & 8) != 0 ? std::vector<std::string>{"X", "Y", "Z"} : std::vector<std::string>{"X", "Y"};
  else if (code == 51)
    variables = {(choice & 3) == 1 ? ((choice & 8) != 0 ? "Y" : "X") : "T>"};
  else
    variables = {"X", "T>", "Y", "Z"};
  TTMnX tables;
  AnalysisContext context(ui, params, tables, code);
  const bool ok = RunPass(context, &settings, dir, [&](VariableSelectionModel& model) {
    model.setEntries(kVariableBox1, variables);
    model.setEntries(kGroupBox1, {group});
  });
  // The data listing and the listing of a text variable show field texts as stored, and a field may
  // hold "nan" as typed: only computed cells must be finite.
  const bool cellsAreFieldTexts = code == 61 || (code == 51 && variables.front() == "T>");
  if (ok) {
    for (int n = 1; n <= 26; ++n) {
      if (tables.table(n) == nullptr) continue;
      const FetchedTable t = tables.FetchTable(n);
      for (const std::string& line : t.lines)
        if (!Finite(PlainTextField(line, 100))) std::abort();
      if (cellsAreFieldTexts) continue;
      for (const std::string& cell : t.grid.cells)
        if (!Finite(PlainTextField(cell, 80))) std::abort();
    }
  }
  return 0;
}

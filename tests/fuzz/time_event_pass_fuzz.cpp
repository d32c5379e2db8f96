// Any bytes as a statistics file through the time-event analysis: the first byte chooses Kaplan-Meier
// (41) or the life table (42), with or without the censoring variable, separate or overlapping groups,
// and the time point of a following test. Every record reaches the counting work file or the intervals,
// the tables, the log-rank test and the test at a time point. Nothing may crash, read out of bounds, or
// print a number that is not finite.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/analysis/descriptors.h"
#include "core/analysis/selection_slots.h"
#include "core/analysis/variable_selection.h"
#include "core/base/value_dialog.h"
#include "core/datafile/params.h"
#include "core/groups/group_language.h"
#include "core/output/table_layout.h"
#include "core/procedures/families.h"
#include "core/procedures/time_event.h"
#include "core/stats/real48.h"
#include "tests/support/recording_ui.h"

namespace {

// Answers the time-point dialog with its preset, as a batch run does.
class AnsweringUi : public veltrix::test::RecordingUi {
 protected:
  bool doValueDialog(veltrix::ValueDialog& dialog, int) override { return dialog.check() < 0; }
};

bool Finite(const std::string& line) {
  return line.find("nan") == std::string::npos && line.find("NaN") == std::string::npos &&
         line.find("INF") == std::string::npos;
}

void CheckTables(const veltrix::TTMnX& tables) {
  for (int n = 1; n <= veltrix::kTableCount; ++n) {
    const veltrix::FetchedTable t = tables.FetchTable(n);
    for (const std::string& line : t.lines)
      if (!Finite(line)) std::abort();
    for (const std::string& cell : t.grid.cells)
      if (!Finite(cell)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  if (size == 0) return 0;
  static const std::string dir = [] {
    const std::string d = std::filesystem::temp_directory_path().string() + "/veltrix-fuzz-time-event-" +
                          std::to_string(::getpid());
    std::filesystem::create_directories(d);
    return d;
  }();
  const std::uint8_t choice = data[0];
  {
    std::ofstream out(dir + "/s.dt1", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  AnsweringUi ui;
  TParams params(ui);
  params.putVariable(1, "T", 1, 8);
  params.putVariable(2, "Z", 10, 2);
  params.putVariable(3, "G", 13, 1);
  params.setVariableCount(3);
  ClassDivisionRecord numeric{};
  numeric[0] = 1;
  numeric[1] = 4;  // boundaries -1, 2, 4, 6
  const double bounds[] = {-1, 2, 4, 6};
  for (int i = 0; i < 4; ++i) writeReal48(bounds[i], &numeric[static_cast<std::size_t>(2 + 6 * i)]);
  params.putClassDivision(1, numeric);
  const char* definitions[] = {"G : 1", "G : 2", "G : 1,2"};
  for (int g = 1; g <= 3; ++g) {
    const GroupCompileResult r = CompileGroupDefinition(params, {definitions[g - 1]}, "Gruppe", "G");
    if (r.ok) params.putGroup(g, r.record);
  }

  const int code = (choice & 1) != 0 ? 42 : 41;
  const PreparedAnalysis prepared = PrepareDescriptor(code);
  VariableSelectionModel model(ui, params, code, prepared.descriptor, prepared.title);
  model.setEntries(kVariableBox1, {"T"});
  if ((choice & 2) != 0) model.setEntries(kVariableBox2, {"Z"});
  if (code == 42) model.setEntries(kClassBox1, {"1"});
  model.setEntries(kGroupBox1, (choice & 4) != 0 ? std::vector<std::string>{"1", "3"}
                                                 : std::vector<std::string>{"1", "2"});
  if (!model.accept()) std::abort();
  TTMnX tables;
  AnalysisContext context(ui, params, tables, code);
  UseFileSettings(context, params.settings());
  for (std::size_t i = 0; i < 5; ++i) context.workFiles[i] = dir + "/w" + std::to_string(i);
  if (!RunAnalysisPass(context, dir + "/s.dt1", prepared.title).ok) return 0;
  CheckTables(tables);
  if (tables.toolOffered(3)) {
    static const char* const kTimes[] = {"0", "2.5", "-1", "1E30", "x", "4", "1e19", "100"};
    TTMHC(ui, tables, context.workFiles, context.significance, std::string(kTimes[(choice >> 3) & 7]));
    CheckTables(tables);
  }
  return 0;
}

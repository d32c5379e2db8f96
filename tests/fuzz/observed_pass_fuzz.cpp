// Any bytes as a statistics file through the correlation matrix (21), the observed values with their
// normality test (51, a numeric and a text variable) and the data display (61): the first byte chooses
// the code, the variables and the sidedness. Nothing may crash, read out of bounds, or print a number
// that is not finite.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/analysis/descriptors.h"
#include "core/analysis/selection_slots.h"
#include "core/analysis/variable_selection.h"
#include "core/datafile/params.h"
#include "core/groups/group_language.h"
#include "core/output/plain_text.h"
#include "core/output/table_layout.h"
#include "core/procedures/families.h"
#include "tests/support/recording_ui.h"

namespace {

using namespace veltrix;

bool Finite(const std::string& text) {
  return text.find("nan") == std::string::npos && text.find("NaN") == std::string::npos &&
         text.find("INF") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string dir = [] {
    const std::string d = std::filesystem::temp_directory_path().string() + "/veltrix-fuzz-observed-" +
                          std::to_string(::getpid());
    std::filesystem::create_directories(d);
    return d;
  }();
  const std::uint8_t choice = data[0];
  {
    std::ofstream out(dir + "/s.dt1", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  test::RecordingUi ui;
  TParams params(ui);
  params.putVariable(1, "X", 1, 5);
  params.putVariable(2, "G", 7, 1);
  params.putVariable(3, "Y", 9, 9);
  params.putVariable(4, "T>", 19, 60);
  params.putVariable(5, "Z", 80, 4);
  params.setVariableCount(5);
  for (int g = 1; g <= 2; ++g) {
    const GroupCompileResult r = CompileGroupDefinition(params, {"G : " + std::to_string(g)}, "Gruppe", "G");
    if (r.ok) params.putGroup(g, r.record);
  }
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
  const PreparedAnalysis prepared = PrepareDescriptor(code);
  VariableSelectionModel model(ui, params, code, prepared.descriptor, prepared.title);
  model.setEntries(kVariableBox1, variables);
  model.setEntries(kGroupBox1, {group});
  if (!model.accept()) std::abort();
  TTMnX tables;
  AnalysisContext context(ui, params, tables, code);
  UseFileSettings(context, settings);
  for (std::size_t i = 0; i < 5; ++i) context.workFiles[i] = dir + "/w" + std::to_string(i);
  if (RunAnalysisPass(context, dir + "/s.dt1", prepared.title).ok) {
    for (int n = 1; n <= 26; ++n) {
      if (tables.table(n) == nullptr) continue;
      const FetchedTable t = tables.FetchTable(n);
      for (const std::string& line : t.lines)
        if (!Finite(PlainTextField(line, 100))) std::abort();
      for (const std::string& cell : t.grid.cells)
        if (!Finite(PlainTextField(cell, 80))) std::abort();
    }
  }
  return 0;
}

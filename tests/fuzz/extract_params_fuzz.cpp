// Any bytes as the parameter file of the variable extraction: the groups of the new parameter file are
// re-targeted or dropped, never read past; the new file must read back with the chosen variables (from
// a sound parameter file all of them), and every group it keeps must be testable on its records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/datafile/params.h"
#include "core/groups/group_language.h"
#include "core/io/export.h"
#include "tests/fuzz/fuzz_study.h"
#include "tests/support/recording_ui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  using namespace veltrix::fuzz;
  static const std::string dir = MakeFuzzDir("extract-params");
  const std::string file = dir + "/s.dt1";
  WriteAll(file, "1  1 ab 1.5 xyz\r\n1  2 cd   7\r\n2 line two\r\n");
  WriteAll(dir + "/s.prm", std::string_view(reinterpret_cast<const char*>(data), size));
  test::RecordingUi ui;
  TParams params(ui);
  params.setFileName(dir + "/s.prm");
  const bool damaged = params.read(params.fileName()) != ParamsReadStatus::Ok;
  if (params.variableCount() == 0) return 0;
  TExpO exp(ui, params, file, ExportMode::Variables);
  std::vector<int> chosen;
  for (int i = params.variableCount(); i >= 1 && chosen.size() < 4; i -= 2) chosen.push_back(i);
  exp.setSelection(chosen);
  std::remove((dir + "/o.prm").c_str());
  if (!exp.setOutput(dir + "/o.dt1", false)) return 0;
  if (exp.run().outcome != ExportResult::Outcome::Done) return 0;
  TParams created(ui);
  created.read(dir + "/o.prm");
  // From a sound parameter file every chosen variable comes back; a damaged one may hold a variable whose
  // name and kind disagree, which the new file takes by its name (and may then drop when read).
  if (!damaged && created.variableCount() != static_cast<int>(exp.selection().size())) std::abort();
  if (created.variableCount() > static_cast<int>(exp.selection().size())) std::abort();
  const std::string records = ReadAll(dir + "/o.dt1");
  for (int g = 0; g <= kMaxGroups; ++g) (void)IsInGroup(records, created, g);
  return 0;
}

// What the fuzz targets over an analysis share: a folder of their own, the statistics file from the
// input, groups, the selection and the data pass, and the check that no table shows a number that is
// not finite. Free of any test framework; a fault in a target's own set-up aborts.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/analysis_procedure.h"
#include "core/analysis/descriptors.h"
#include "core/analysis/variable_selection.h"
#include "core/base/value_dialog.h"
#include "core/datafile/params.h"
#include "core/groups/group_language.h"
#include "core/output/table_layout.h"
#include "core/procedures/families.h"
#include "tests/support/recording_ui.h"

namespace veltrix::fuzz {

// A folder of the target's own under the temporary folder, one per process.
inline std::string MakeFuzzDir(const std::string& name) {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/veltrix-fuzz-" + name + "-" +
                          std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Damages a valid work file by the fuzzer's bytes (the first byte already used to choose the file):
// with patch, the rest as (offset, byte) triples so that most of the file stays valid; else the rest
// replaces the file.
inline void DamageFile(std::string& target, const std::uint8_t* data, std::size_t size, bool patch) {
  if (!patch) {
    target.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    return;
  }
  for (std::size_t i = 1; i + 2 < size; i += 3) {
    const std::size_t offset = (static_cast<std::size_t>(data[i]) << 8 | data[i + 1]) % (target.size() + 1);
    if (offset < target.size()) target[offset] = static_cast<char>(data[i + 2]);
  }
}

// The input after its first byte (the one that chooses the case) as the statistics file dir/s.dt1.
inline void WriteStudyFile(const std::string& dir, const std::uint8_t* data, std::size_t size) {
  WriteAll(dir + "/s.dt1", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
}

// Group g is definitions[g - 1]; a definition that does not compile leaves its group undefined.
inline void PutGroups(TParams& params, const std::vector<std::string>& definitions) {
  for (int g = 1; g <= static_cast<int>(definitions.size()); ++g) {
    const GroupCompileResult r =
        CompileGroupDefinition(params, {definitions[static_cast<std::size_t>(g - 1)]}, "Gruppe", "G");
    if (r.ok) params.putGroup(g, r.record);
  }
}

// The variables of the time-event targets: T the time (columns 1..8), Z the censoring mark (10..11)
// and G the group (13).
inline void PutTimeEventVariables(TParams& params) {
  params.putVariable(1, "T", 1, 8);
  params.putVariable(2, "Z", 10, 2);
  params.putVariable(3, "G", 13, 1);
  params.setVariableCount(3);
}

// The five work files of a run: dir/w0 .. dir/w4.
inline void UseWorkFiles(AnalysisContext& context, const std::string& dir) {
  for (std::size_t i = 0; i < context.workFiles.size(); ++i)
    context.workFiles[i] = dir + "/w" + std::to_string(i);
}

// Fills the selection of the context's code as a user does (select calls setEntries; a selection that
// is refused is a fault of the target), takes the given parameter file settings into the context (none:
// the context keeps its defaults) and runs the data pass over dir/s.dt1 with the work files in dir.
template <class Select>
bool RunPass(AnalysisContext& context, const ParamSettings* settings, const std::string& dir, Select select) {
  const PreparedAnalysis prepared = PrepareDescriptor(context.code);
  VariableSelectionModel model(context.ui, context.params, context.code, prepared.descriptor, prepared.title);
  select(model);
  if (!model.accept()) std::abort();
  if (settings != nullptr) UseFileSettings(context, *settings);
  UseWorkFiles(context, dir);
  return RunAnalysisPass(context, dir + "/s.dt1", prepared.title).ok;
}

inline bool Finite(std::string_view text) {
  return text.find("nan") == std::string_view::npos && text.find("NaN") == std::string_view::npos &&
         text.find("INF") == std::string_view::npos;
}

// Aborts when a line or a grid cell of the tables 1 .. last shows a number that is not finite.
inline void CheckFinite(const TTMnX& tables, int last) {
  for (int n = 1; n <= last; ++n) {
    const FetchedTable t = tables.FetchTable(n);
    for (const std::string& line : t.lines)
      if (!Finite(line)) std::abort();
    for (const std::string& cell : t.grid.cells)
      if (!Finite(cell)) std::abort();
  }
}

// Answers the time-point dialog with its preset, as a batch run does.
class AnsweringUi : public test::RecordingUi {
 protected:
  bool doValueDialog(ValueDialog& dialog, int) override { return dialog.check() < 0; }
};

}  // namespace veltrix::fuzz

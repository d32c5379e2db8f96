/*
 * Runs the synchronous addition and the two extractions on the current statistics file. Each first
 * checks for a selected file with loaded parameters, then builds the importer or exporter from the
 * Ui, the parameters and the current file name. Both extractions return false whatever the export
 * does.
 */
#include "core/shell/io_commands.h"

#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/datafile/params.h"
#include "core/io/export.h"
#include "core/io/export_selection.h"
#include "core/io/sync_add.h"
#include "core/shell/global_state.h"

namespace veltrix {

using namespace veltrix::literals;

namespace {

// Both a selected file and a parameter object are required; the error is shown before returning
// false.
bool HaveFile(GlobalState& state) {
  if (state.fileSelected() && state.params) return true;
  state.ui.error("Keine Datei ausgewählt"_w);
  return false;
}

}  // namespace

bool AddFileToCurrent(GlobalState& state) {
  if (!HaveFile(state)) return false;
  TImpO imp(state.ui, *state.params, state.currentFile);
  // Only the Done outcome counts as success; every other outcome returns false.
  return imp.AddFileSynchronously().outcome == SyncAddResult::Outcome::Done;
}

bool ExtractGroupOfCurrent(GlobalState& state) {
  if (!HaveFile(state)) return false;
  TExpO exp(state.ui, *state.params, state.currentFile, ExportMode::Group);
  // This callback supplies no variable selection.
  exp.ExportFile([](TExpO&) { return std::optional<std::vector<int>>(); });
  return false;
}

bool ExtractVariablesOfCurrent(GlobalState& state,
                               const std::function<bool(ExportSelectionModel&)>& runDialog) {
  if (!HaveFile(state)) return false;
  TExpO exp(state.ui, *state.params, state.currentFile, ExportMode::Variables);
  // A fresh model is built each time the exporter asks. Cancelling yields nullopt; on OK the
  // decimal-comma choice goes into the exporter's format options before the chosen indexes are
  // returned.
  exp.ExportFile([&](TExpO& exporter) -> std::optional<std::vector<int>> {
    ExportSelectionModel model(state.ui, *state.params, ExportTitle(ExportMode::Variables), kMaxVariables,
                               false);
    if (!runDialog(model)) return std::nullopt;
    exporter.options().format.decimalComma = model.decimalComma;
    return model.chosenIndexes();
  });
  return false;
}

}  // namespace veltrix

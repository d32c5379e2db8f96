/*
 * Connects the analysis menu and the table window's buttons to the procedures. RunAnalysis checks
 * that a file and its parameters are loaded, builds the code's descriptor and lets the caller's
 * selection step fill a VariableSelectionModel. It then copies the global settings into an
 * AnalysisContext and runs the data pass. The other functions act on the result already held in
 * the tables.
 */
#include "core/shell/analysis_command.h"

#include "core/analysis/descriptors.h"
#include "core/analysis/variable_selection.h"
#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/datafile/params.h"
#include "core/output/table_layout.h"
#include "core/procedures/families.h"
#include "core/procedures/multivariate.h"
#include "core/procedures/time_event.h"
#include "core/shell/global_state.h"

namespace veltrix {

bool RunAnalysis(GlobalState& state, int code, const SelectionStep& select) {
  if (!state.fileSelected() || !state.params) {
    state.ui.error("Keine Datei ausgewählt"_w);
    return false;
  }
  const PreparedAnalysis prepared = PrepareDescriptor(code);
  // An empty descriptor or a code without a registered analysis ends quietly, with no message.
  if (prepared.descriptor.empty() || !HasAnalysis(code)) return false;
  VariableSelectionModel model(state.ui, *state.params, code, prepared.descriptor, prepared.title);
  // A declined selection returns false before any data is read.
  if (!select(model)) return false;
  AnalysisContext context{state.ui, *state.params, *state.tables, code};
  context.significance = state.significance;
  context.preferredTestMethod = state.preferredTestMethod;
  context.whiskerFactor = state.whiskerFactor;
  context.settings = state.params->settings();
  context.workFiles = state.workFiles;
  const AnalysisRunResult result = RunAnalysisPass(context, state.currentFile, prepared.title);
  // The pass may read the file yet write no tables; the user is told, and the return value is
  // still result.ok.
  if (result.noResult)
    state.ui.information("Die Datei wurde gelesen; diese Auswertung liefert kein Ergebnis.");
  return result.ok;
}

bool OffersTimePointTest(const GlobalState& state) {
  if (!state.tables) return false;
  const int code = state.tables->AnalysisCode;
  // Both conditions must hold: the code is 41 or 42, and tool 3 is offered.
  return (code == 41 || code == 42) && state.tables->toolOffered(3);
}

bool RunTimePointTest(GlobalState& state) {
  if (!OffersTimePointTest(state)) return false;
  return TTMHC(state.ui, *state.tables, state.workFiles, state.significance);
}

bool RunExtraAction(GlobalState& state, int action) {
  if (!state.tables) return false;
  return RunMultivariateAction(state.ui, *state.tables, state.workFiles, state.significance, action);
}

}  // namespace veltrix

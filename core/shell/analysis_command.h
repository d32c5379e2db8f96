// The analysis commands of the "Auswerten" menu: the descriptor of the code, the variable selection,
// the data pass with the family's procedure and its tables.
#pragma once

#include <functional>

namespace veltrix {

struct GlobalState;
class VariableSelectionModel;

// Shows the selection (the window's dialog, or the batch's arguments); true when accepted.
using SelectionStep = std::function<bool(VariableSelectionModel&)>;

// Runs analysis code: "Keine Datei ausgewählt" without a file; a code without descriptor (or whose
// kind has no family yet) does nothing. True when the tables of a result were written.
bool RunAnalysis(GlobalState& state, int code, const SelectionStep& select);

// Whether the shown result offers the test at a time point ("Ausgabe/Test", the test button): a
// time-event result (analysis 41 or 42) whose tools include the additional test.
bool OffersTimePointTest(const GlobalState& state);
// Runs that test on the work files of the result; true when its sheet was written.
bool RunTimePointTest(GlobalState& state);

// Runs the action of an extra button of the table window on the shown result (the reruns of the
// multivariate analyses: variable reduction, undoing it, a new number of factors, the limits); true
// when it ran to its end.
bool RunExtraAction(GlobalState& state, int action);

}  // namespace veltrix
